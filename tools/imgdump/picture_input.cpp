/*
 * Tries the decoder chain on the file itself and, when that refuses it, unpacks the bytes as an
 * LZS container and runs the chain again over a memory stream. The file is read whole before
 * either attempt, so an unreadable path gets its own message. Both attempts fill the same
 * PictureInput, which starts zeroed.
 */
#include "picture_input.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/stream.h"
#include "file_bytes.h"
#include "lzs.h"

namespace {

// Larger than any picture this library meets; keeps a damaged size field from asking for GBs.
constexpr std::int64_t kMaxUnpacked = std::int64_t{256} << 20;

bool DecodeFromFile(const char* path, PictureInput* input) {
  void* stream = OpenFileStream(path);
  if (!stream) return false;
  const StreamFunctions* functions = GetFileStreamFunctions();
  const bool accepted = DecodeGraphImage(functions, stream, &input->image, &input->decoder) == 0;
  functions->close(stream);
  return accepted;
}

bool DecodeFromMemory(const std::vector<unsigned char>& bytes, PictureInput* input) {
  // The cast loses nothing, as Unpack refuses sizes above 256 MB.
  void* stream = OpenMemoryStream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  if (!stream) return false;
  const StreamFunctions* functions = GetMemoryStreamFunctions();
  const bool accepted = DecodeGraphImage(functions, stream, &input->image, &input->decoder) == 0;
  functions->close(stream);
  return accepted;
}

// False with the reason when the bytes are no whole LZS container.
bool Unpack(const std::vector<unsigned char>& packed, std::vector<unsigned char>* unpacked,
            std::string* why) {
  LzsDamage damage = LzsDamage::kNone;
  // A null output asks for the size alone, so the limit is checked before memory is taken.
  const std::int64_t size = DecodeLzs(packed.data(), packed.size(), nullptr, &damage);
  if (size < 0) {
    *why = LzsDamageText(damage);
    return false;
  }
  if (size > kMaxUnpacked || size > INT32_MAX) {
    *why = "decoded size field too large";
    return false;
  }
  // One spare byte so that an empty container still has a buffer to point at.
  unpacked->assign(static_cast<std::size_t>(size) + 1, 0);
  if (DecodeLzs(packed.data(), packed.size(), unpacked->data(), &damage) < 0) {
    *why = LzsDamageText(damage);
    return false;
  }
  // Drops the spare byte so that size() is the picture's own length again; the buffer stays
  // allocated.
  unpacked->pop_back();
  return true;
}

}  // namespace

bool DecodePictureFile(const char* path, PictureInput* input, std::string* error) {
  std::memset(input, 0, sizeof *input);
  std::vector<unsigned char> packed;
  if (!ReadWholeFile(path, &packed)) {
    *error = std::string(path) + ": cannot be read";
    return false;
  }
  // On this path viaLzs keeps the false that memset gave it.
  if (DecodeFromFile(path, input)) return true;

  std::vector<unsigned char> unpacked;
  std::string why;
  if (!Unpack(packed, &unpacked, &why)) {
    *error =
        std::string(path) + ": no decoder accepts it, nor is it an LZS container (" + why + ")";
    return false;
  }
  input->viaLzs = true;
  if (DecodeFromMemory(unpacked, input)) return true;
  *error = std::string(path) + ": no decoder accepts the picture in its LZS container";
  return false;
}
