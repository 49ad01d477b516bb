// The LZS code decoded one byte at a time, as plainly as it can be written: what DecodeLzs must
// give on any input (result, damage and, when it succeeds, the bytes), for the tests and the fuzz
// target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lzs.h"

struct LzsReference {
  std::int64_t result = -1;
  LzsDamage damage = LzsDamage::kNone;
  std::vector<unsigned char> output;  // as far as the code went
};

inline LzsReference DecodeLzsByByte(const unsigned char* image, std::size_t imageSize) {
  LzsReference r;
  const auto refuse = [&r](LzsDamage damage) {
    r.damage = damage;
    return r;
  };
  LzsHeader header;
  if (!ReadLzsHeader(image, imageSize, &header)) return refuse(LzsDamage::kShortHeader);
  if (header.fileSize > imageSize) return refuse(LzsDamage::kFileSizeBeyondImage);
  if (header.fileSize < kLzsHeaderSize) return refuse(LzsDamage::kFileSizeBelowHeader);
  const unsigned char* in = image + kLzsHeaderSize;
  const unsigned char* const end = image + header.fileSize;
  std::vector<unsigned char>& out = r.output;
  const auto full = [&] { return out.size() == header.decodedSize; };
  while (in < end) {
    if (header.escape > 255 || *in != header.escape) {
      if (full()) return refuse(LzsDamage::kOutputOverrun);
      out.push_back(*in++);
      continue;
    }
    if (end - in < 2) return refuse(LzsDamage::kCutEscape);
    const unsigned char d = in[1];
    if (d == header.escape) {
      if (full()) return refuse(LzsDamage::kOutputOverrun);
      out.push_back(d);
      in += 2;
      continue;
    }
    if (end - in < 3) return refuse(LzsDamage::kCutEscape);
    const std::size_t n = in[2];
    in += 3;
    if (n == 0) continue;
    const std::size_t distance = d > header.escape ? d - 1u : d;
    if (distance == 0 || distance > out.size()) return refuse(LzsDamage::kBadDistance);
    for (std::size_t i = 0; i < n; ++i) {
      if (full()) return refuse(LzsDamage::kOutputOverrun);
      out.push_back(out[out.size() - distance]);
    }
  }
  if (!full()) return refuse(LzsDamage::kOutputShort);
  r.result = header.decodedSize;
  return r;
}
