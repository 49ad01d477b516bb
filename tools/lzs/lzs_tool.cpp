/*
 * Packs, unpacks and inspects LZS files for a caller that supplies the argument list and two
 * strings for the text. RunLzsTool picks the command, and each command reads its whole input into
 * memory before working on it. Unpack and Info share DecodeFile, which measures and then decodes.
 * Pack and Unpack open the output file last, so input that cannot be read, packed or decoded
 * leaves an existing output file as it was.
 */
#include "lzs_tool.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "file_bytes.h"
#include "lzs.h"
#include "lzs_encode.h"

namespace {

// A file that could not be written whole is removed again.
bool WriteWholeFile(const char* path, const unsigned char* bytes, std::size_t size) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here after
  // fwrite has succeeded. The close runs after a short write too, so the handle is released either
  // way.
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return true;
  std::remove(path);
  return false;
}

// The decode buffer comes from malloc, so it has to go back through free and not delete.
struct FreeDeleter {
  void operator()(unsigned char* bytes) const { std::free(bytes); }
};
using Buffer = std::unique_ptr<unsigned char, FreeDeleter>;

std::string Damaged(const char* path, LzsDamage damage) {
  return std::string("lzs: ") + path + ": damaged: " + LzsDamageText(damage) + "\n";
}

std::string Field(const char* name, const std::string& value) {
  std::string line = name;
  // Pads the name to a 14-character column; a longer name would be cut there.
  line.resize(14, ' ');
  return line + value + "\n";
}

std::string Hex(unsigned long value) {
  char text[16];
  // Pads to at least two digits: 10 gives 0x0A and 300 gives 0x12C.
  std::snprintf(text, sizeof text, "0x%02lX", value);
  return text;
}

// Decodes a whole LZS image into *decoded (freshly allocated); false with the error line in *err.
bool DecodeFile(const char* path, const std::vector<unsigned char>& image, Buffer* decoded,
                std::size_t* decodedSize, std::string* err) {
  LzsDamage damage;
  // With no output buffer this pass only yields the decoded size, or a negative value for a
  // damaged image.
  const std::int64_t size = DecodeLzs(image.data(), image.size(), nullptr, &damage);
  if (size < 0) {
    *err += Damaged(path, damage);
    return false;
  }
  // An empty result still asks for one byte, because malloc(0) may return null and would look like
  // a failed allocation.
  decoded->reset(static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1)));
  if (!*decoded) {
    *err += std::string("lzs: ") + path + ": cannot allocate " + std::to_string(size) + " bytes\n";
    return false;
  }
  // The second pass fills the buffer, which is exactly as large as the first pass reported.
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
  // DecodeFile has already added its error line, so nothing more is reported here.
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
  // An unreadable header prints no fields and no message here; control falls through to the decode
  // below.
  if (ReadLzsHeader(image.data(), image.size(), &header)) {
    *out += Field("decoded size", std::to_string(header.decodedSize));
    *out += Field("file size", std::to_string(header.fileSize));
    *out += Field("escape",
                  Hex(header.escape) + (header.escape > 255 ? " (above 255: literals only)" : ""));
    // A file size smaller than the header has no meaningful code length, and the subtraction would
    // go below zero.
    if (header.fileSize >= kLzsHeaderSize)
      *out += Field("code length", std::to_string(header.fileSize - kLzsHeaderSize));
    // Guards the division: 250 file bytes for 1000 decoded bytes print as 25.00%, while a decoded
    // size of 0 has no ratio.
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
  // The full decode is only a check and its bytes are dropped. A damaged body therefore still
  // shows its header fields, but adds an error line and makes the status 1.
  Buffer decoded;
  std::size_t size = 0;
  return DecodeFile(path, image, &decoded, &size, err) ? 0 : 1;
}

}  // namespace

int RunLzsTool(int argc, const char* const* argv, std::string* out, std::string* err) {
  // Without arguments the command is empty, matches none of the names and ends at the usage line.
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "pack" && argc == 4) return Pack(argv[2], argv[3], out, err);
  if (command == "unpack" && argc == 4) return Unpack(argv[2], argv[3], err);
  if (command == "info" && argc == 3) return Info(argv[2], out, err);
  *err += "usage: lzs pack IN OUT | lzs unpack IN OUT | lzs info FILE\n";
  return 2;
}
