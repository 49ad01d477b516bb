#include "lzs_encode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "lzs.h"

namespace {

// Encoder --------------------------------------------------------------------------------------

constexpr int kMaxHashBits = 14;
constexpr int kChainDepth = 64;
constexpr std::size_t kMinMatch = 3;
// A match this long is taken without looking one byte further for a longer one.
constexpr std::size_t kLazyLimit = 64;
constexpr std::size_t kWindowSlots = 256;  // more than kLzsMaxDistance

struct Match {
  std::size_t length = 0;
  std::size_t distance = 0;
};

// Hash chains over the last kLzsMaxDistance positions, keyed by their first three bytes.
class MatchFinder {
 public:
  // Small inputs get a small table: clearing it is most of the cost of packing them.
  MatchFinder(const unsigned char* data, std::size_t size)
      : data_(data),
        size_(size),
        hashBits_(HashBitsFor(size)),
        head_(std::size_t{1} << hashBits_, -1) {}

  // The longest earlier match for the bytes at pos (length 0 when none of kMinMatch bytes).
  // Positions must be asked for in increasing order.
  Match Find(std::size_t pos) {
    InsertBefore(pos);
    Match best;
    if (pos + kMinMatch > size_) return best;
    const std::size_t limit =
        size_ - pos < std::size_t{kLzsMaxMatchLength} ? size_ - pos : kLzsMaxMatchLength;
    const unsigned char* here = data_ + pos;
    std::int64_t candidate = head_[Hash(here)];
    for (int depth = 0; depth < kChainDepth && candidate >= 0; ++depth) {
      const std::size_t distance = pos - static_cast<std::size_t>(candidate);
      if (distance > static_cast<std::size_t>(kLzsMaxDistance)) break;
      const unsigned char* there = data_ + candidate;
      if (there[best.length] == here[best.length]) {
        std::size_t length = 0;
        while (length < limit && there[length] == here[length]) ++length;
        if (length > best.length) {
          best = {length, distance};
          if (length == limit) break;
        }
      }
      const std::int64_t next = prev_[static_cast<std::size_t>(candidate) % kWindowSlots];
      if (next >= candidate) break;
      candidate = next;
    }
    return best.length >= kMinMatch ? best : Match{};
  }

 private:
  static int HashBitsFor(std::size_t size) {
    int bits = 8;
    while (bits < kMaxHashBits && (std::size_t{1} << bits) < size) ++bits;
    return bits;
  }

  std::size_t Hash(const unsigned char* p) const {
    const std::uint32_t key =
        p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16;
    return (key * 2654435761u) >> (32 - hashBits_);
  }

  void InsertBefore(std::size_t pos) {
    for (; inserted_ < pos; ++inserted_) {
      if (inserted_ + kMinMatch > size_) continue;
      const std::size_t hash = Hash(data_ + inserted_);
      prev_[inserted_ % kWindowSlots] = head_[hash];
      head_[hash] = static_cast<std::int64_t>(inserted_);
    }
  }

  const unsigned char* data_;
  std::size_t size_;
  int hashBits_;
  std::vector<std::int64_t> head_;
  std::int64_t prev_[kWindowSlots] = {};
  std::size_t inserted_ = 0;
};

class CodeWriter {
 public:
  CodeWriter(std::vector<unsigned char>* code, unsigned char escape)
      : code_(code), escape_(escape) {}

  void Literal(unsigned char byte) {
    code_->push_back(byte);
    if (byte == escape_) code_->push_back(byte);
  }

  // Distances from the escape value up are stored one higher, skipping the escape itself.
  void Copy(const Match& match) {
    const std::size_t stored = match.distance < escape_ ? match.distance : match.distance + 1;
    code_->push_back(escape_);
    code_->push_back(static_cast<unsigned char>(stored));
    code_->push_back(static_cast<unsigned char>(match.length));
  }

 private:
  std::vector<unsigned char>* code_;
  unsigned char escape_;
};

// A match costs three code bytes; the literals it replaces cost one each, two for the escape.
bool Pays(const Match& match, const unsigned char* bytes, unsigned char escape) {
  if (match.length > 3) return true;
  if (match.length < 3) return false;
  return bytes[0] == escape || bytes[1] == escape || bytes[2] == escape;
}

void PutU32(unsigned char* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

unsigned char ChooseLzsEscape(const unsigned char* data, std::size_t size) {
  std::size_t counts[256] = {};
  for (std::size_t i = 0; i < size; ++i) ++counts[data[i]];
  int least = 0;
  for (int value = 1; value < 256; ++value)
    if (counts[value] < counts[least]) least = value;
  return static_cast<unsigned char>(least);
}

bool PackLzs(const unsigned char* data, std::size_t size, std::vector<unsigned char>* image) {
  image->clear();
  if (size > UINT32_MAX) return false;
  const unsigned char escape = ChooseLzsEscape(data, size);
  image->reserve(kLzsHeaderSize + size + size / 64 + 16);
  image->resize(kLzsHeaderSize);
  CodeWriter writer(image, escape);
  MatchFinder finder(data, size);
  std::size_t pos = 0;
  while (pos < size) {
    const Match match = finder.Find(pos);
    if (!Pays(match, data + pos, escape)) {
      writer.Literal(data[pos++]);
      continue;
    }
    if (match.length < kLazyLimit) {
      const Match later = finder.Find(pos + 1);
      if (later.length > match.length && Pays(later, data + pos + 1, escape)) {
        writer.Literal(data[pos++]);
        continue;
      }
    }
    writer.Copy(match);
    pos += match.length;
  }
  if (image->size() > UINT32_MAX) {
    image->clear();
    return false;
  }
  PutU32(image->data(), static_cast<std::uint32_t>(size));
  PutU32(image->data() + 4, static_cast<std::uint32_t>(image->size()));
  PutU32(image->data() + 8, escape);
  return true;
}
