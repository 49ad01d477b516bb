// The one thing the library itself reads of an Ogg file's pages: whether the file ends with a
// whole page that ends the stream, which a file cut short does not. Platform-free.
#pragma once
#include <cstdint>

// A page's 27-byte header, 255 lacing values and 255 × 255 bytes of body at most.
constexpr std::uint32_t kOggLongestPage = 27 + 255 + 255 * 255;

// `tail` holds the file's last `bytes` bytes (all of them, or at least kOggLongestPage): true
// when a page starts in it that ends exactly at the end, with the end-of-stream flag.
bool OggTailEndsStream(const std::uint8_t* tail, std::uint32_t bytes);
