// Decodes arbitrary bytes as an LZS image against a byte-at-a-time decoding of the same bytes,
// and packs small inputs to see them come back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "lzs.h"
// The encoder's source is not part of this build's library list; it comes in with this file.
#include "lzs_encode.h"
#include "lzs_reference.h"

namespace {

constexpr std::int64_t kMaxDecoded = 1 << 20;
constexpr std::size_t kMaxPacked = 64 * 1024;

void Check(bool holds) {
  if (!holds) std::abort();
}

// The destination is allocated to the exact size, so a write past it shows under ASan.
void DecodeArbitrary(const unsigned char* data, std::size_t size) {
  const std::int64_t n = DecodeLzs(data, size, nullptr);
  if (n < 0 || n > kMaxDecoded) return;
  const std::unique_ptr<unsigned char[]> out(new unsigned char[static_cast<std::size_t>(n)]);
  LzsDamage damage = LzsDamage::kNone;
  const std::int64_t result = DecodeLzs(data, size, out.get(), &damage);
  Check(result == -1 || result == n);
  Check((result == -1) == (damage != LzsDamage::kNone));
  // The same outcome and the same bytes as the plain decoding: the fast loop and the careful one
  // agree wherever they hand over.
  const LzsReference reference = DecodeLzsByByte(data, size);
  Check(result == reference.result && damage == reference.damage);
  Check(result == -1 || n == 0 ||
        std::memcmp(out.get(), reference.output.data(), static_cast<std::size_t>(n)) == 0);
}

void RoundTrip(const unsigned char* data, std::size_t size) {
  if (size > kMaxPacked) return;
  std::vector<unsigned char> image;
  Check(PackLzs(data, size, &image));
  // Only escape bytes cost more than one code byte, and the escape is the least frequent byte.
  Check(image.size() <= kLzsHeaderSize + size + size / 256);
  image.shrink_to_fit();
  Check(DecodeLzs(image.data(), image.size(), nullptr) == static_cast<std::int64_t>(size));
  const std::unique_ptr<unsigned char[]> out(new unsigned char[size]);
  Check(DecodeLzs(image.data(), image.size(), out.get()) == static_cast<std::int64_t>(size));
  Check(size == 0 || std::memcmp(out.get(), data, size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  DecodeArbitrary(data, size);
  RoundTrip(data, size);
  return 0;
}
