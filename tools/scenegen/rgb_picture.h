// A picture as 8-bit red, green, blue bytes, rows top first without padding, and its scaling.
#pragma once

#include <cstdint>
#include <vector>

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes

  RgbPicture() = default;
  RgbPicture(int w, int h) : width(w), height(h), rgb(std::size_t(w) * h * 3, 0) {}
  std::uint8_t* At(int x, int y) { return &rgb[(std::size_t(y) * width + x) * 3]; }
  const std::uint8_t* At(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

// The picture at a new size. Shrinking averages the source pixels under each target pixel (a box
// filter); growing interpolates bilinearly. A picture already of that size is copied unchanged.
RgbPicture ScaleRgbPicture(const RgbPicture& source, int width, int height);
