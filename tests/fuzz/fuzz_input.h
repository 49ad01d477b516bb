// Reading a fuzz target's choices from its input: bytes, big-endian words and small numbers,
// zeros once the input runs out; and the check that ends the run when a rule is broken.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint32_t Word() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return v;
  }
  int Below(int n) { return n <= 1 ? 0 : Byte() % n; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

inline void FuzzCheck(bool condition) {
  if (!condition) std::abort();
}
