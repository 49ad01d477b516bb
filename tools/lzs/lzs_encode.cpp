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

// Files ----------------------------------------------------------------------------------------

bool ReadWholeFile(const char* path, std::vector<unsigned char>* bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  bytes->clear();
  unsigned char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes->insert(bytes->end(), chunk, chunk + got);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

// A file that could not be written whole is removed again.
bool WriteWholeFile(const char* path, const unsigned char* bytes, std::size_t size) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return true;
  std::remove(path);
  return false;
}

struct FreeDeleter {
  void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using Buffer = std::unique_ptr<unsigned char, FreeDeleter>;

std::string Damaged(const char* path, LzsDamage damage) {
  return std::string("lzs: ") + path + ": damaged: " + LzsDamageText(damage) + "\n";
}

std::string Field(const char* name, const std::string& value) {
  std::string line = name;
  line.resize(14, ' ');
  return line + value + "\n";
}

std::string Hex(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02lX", value);
  return text;
}

// Decodes a whole LZS image into *decoded (freshly allocated); false with the error line in *err.
bool DecodeFile(const char* path, const std::vector<unsigned char>& image, Buffer* decoded,
                std::size_t* decodedSize, std::string* err) {
  LzsDamage damage;
  const std::int64_t size = DecodeLzs(image.data(), image.size(), nullptr, &damage);
  if (size < 0) {
    *err += Damaged(path, damage);
    return false;
  }
  decoded->reset(static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1)));
  if (!*decoded) {
    *err += std::string("lzs: ") + path + ": cannot allocate " + std::to_string(size) + " bytes\n";
    return false;
  }
  if (DecodeLzs(image.data(), image.size(), decoded->get(), &damage) < 0) {
    *err += Damaged(path, damage);
    return false;
  }
  *decodedSize = static_cast<std::size_t>(size);
  return true;
}

int Pack(const char* in, const char* out, std::string* stdoutText, std::string* err) {
  std::vector<unsigned char> data;
  if (!ReadWholeFile(in, &data)) {
    *err += std::string("lzs: cannot read ") + in + "\n";
    return 1;
  }
  std::vector<unsigned char> image;
  if (!PackLzs(data.data(), data.size(), &image)) {
    *err += std::string("lzs: ") + in + ": too large for an LZS file\n";
    return 1;
  }
  if (!WriteWholeFile(out, image.data(), image.size())) {
    *err += std::string("lzs: cannot write ") + out + "\n";
    return 1;
  }
  *stdoutText += std::string(out) + ": " + std::to_string(data.size()) + " -> " +
                 std::to_string(image.size()) + " bytes\n";
  return 0;
}

int Unpack(const char* in, const char* out, std::string* err) {
  std::vector<unsigned char> image;
  if (!ReadWholeFile(in, &image)) {
    *err += std::string("lzs: cannot read ") + in + "\n";
    return 1;
  }
  Buffer decoded;
  std::size_t size = 0;
  if (!DecodeFile(in, image, &decoded, &size, err)) return 1;
  if (!WriteWholeFile(out, decoded.get(), size)) {
    *err += std::string("lzs: cannot write ") + out + "\n";
    return 1;
  }
  return 0;
}

int Info(const char* path, std::string* out, std::string* err) {
  std::vector<unsigned char> image;
  if (!ReadWholeFile(path, &image)) {
    *err += std::string("lzs: cannot read ") + path + "\n";
    return 1;
  }
  LzsHeader header;
  if (ReadLzsHeader(image.data(), image.size(), &header)) {
    *out += Field("decoded size", std::to_string(header.decodedSize));
    *out += Field("file size", std::to_string(header.fileSize));
    *out += Field("escape",
                  Hex(header.escape) + (header.escape > 255 ? " (above 255: literals only)" : ""));
    if (header.fileSize >= kLzsHeaderSize)
      *out += Field("code length", std::to_string(header.fileSize - kLzsHeaderSize));
    if (header.decodedSize > 0) {
      char ratio[64];
      std::snprintf(ratio, sizeof ratio, "%.2f%% (file size / decoded size)",
                    100.0 * header.fileSize / header.decodedSize);
      *out += Field("ratio", ratio);
    }
    if (image.size() > header.fileSize)
      *out += Field("trailing", std::to_string(image.size() - header.fileSize) +
                                    " bytes past the file size, ignored");
  }
  Buffer decoded;
  std::size_t size = 0;
  return DecodeFile(path, image, &decoded, &size, err) ? 0 : 1;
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

int RunLzsTool(int argc, const char* const* argv, std::string* out, std::string* err) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "pack" && argc == 4) return Pack(argv[2], argv[3], out, err);
  if (command == "unpack" && argc == 4) return Unpack(argv[2], argv[3], err);
  if (command == "info" && argc == 3) return Info(argv[2], out, err);
  *err += "usage: lzs pack IN OUT | lzs unpack IN OUT | lzs info FILE\n";
  return 2;
}
