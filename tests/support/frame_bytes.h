// The bytes of framed messages as they travel: a 4-byte little-endian length, then the payload.
#pragma once
#include <cstdint>
#include <string>

inline std::string LengthPrefix(std::uint32_t length) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(length >> (8 * i));
  return out;
}

inline std::string Frame(const std::string& payload) {
  return LengthPrefix(static_cast<std::uint32_t>(payload.size())) + payload;
}

// The length a prefix of (at least) 4 bytes gives.
inline std::uint32_t PrefixLength(const std::string& prefix) {
  std::uint32_t length = 0;
  for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(prefix[i]);
  return length;
}
