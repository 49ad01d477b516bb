// Writes the input to a file and reads it back through a file stream (the stream table's
// forwarders over the file access table) and a memory stream side by side, with seeks, reads,
// tells and end checks taken from the input. Seeks go from every origin to anywhere (before the
// start, past the end, to the ends of the 32-bit range, with an unknown origin); reads take
// element sizes from 0 to one that no count of the data can fill, into buffers of exactly the
// asked size. Checks, from each stream's rules in core/stream.h: a seek the stream cannot take
// answers -1 and keeps the position (the memory stream clamps instead); a read gives what lies at
// the position and moves it by that much, never past the data; the file stream gives whole
// elements only, the memory stream a last partial one as one more; a read that gives nothing of
// a file or of the memory's end sets the end flag and a seek clears it; closing returns every
// tracked block.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/memory.h"
#include "core/stream.h"
#include "fuzz_input.h"

namespace {

struct Model {
  const std::uint8_t* data;
  std::int64_t size;
  std::int64_t position;
};

// The file the inputs are written to, one for the whole run, removed when the run ends.
const std::string& FilePath() {
  // Never destroyed: the exit handler reads it.
  static const std::string& path = *new std::string([] {
    const char* folder = std::getenv("TMPDIR");
    std::string made = std::string(folder && *folder ? folder : "/tmp") + "/pelto_fuzz_XXXXXX";
    const int file = mkstemp(made.data());
    FuzzCheck(file != -1);
    close(file);
    std::atexit([] { std::remove(FilePath().c_str()); });
    return made;
  }());
  return path;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  FuzzCheck(file != nullptr);
  FuzzCheck(size == 0 || std::fwrite(data, 1, size, file) == size);
  FuzzCheck(std::fclose(file) == 0);
}

std::int32_t Offset(FuzzInput& input, std::int64_t size) {
  switch (input.Below(8)) {
    case 0:
      return INT32_MIN;
    case 1:
      return INT32_MAX;
    case 2:
      return static_cast<std::int32_t>(input.Word());
    default:
      // Around the data: a little before its start to a little past its end, either way.
      return static_cast<std::int32_t>(input.Word() % (2 * size + 16)) -
             static_cast<std::int32_t>(size + 8);
  }
}

std::size_t ElementSize(FuzzInput& input) {
  constexpr std::size_t kSizes[] = {0, 1, 1, 2, 3, 4, 7, 16, 250};
  if (input.Below(16) == 0) return SIZE_MAX / 2 + 2;  // no data holds one
  return kSizes[input.Below(9)] + (input.Below(4) == 0 ? input.Byte() : 0);
}

void Seek(const StreamFunctions* file, void* fileStream, Model* fileModel,
          const StreamFunctions* memory, void* memoryStream, Model* memoryModel, FuzzInput& input) {
  const int origin = input.Below(4);  // 3 is no origin
  const std::int32_t offset = Offset(input, fileModel->size);
  const auto target = [&](const Model& m) {
    return origin == kStreamSeekSet       ? std::int64_t{offset}
           : origin == kStreamSeekCurrent ? m.position + offset
                                          : m.size + offset;
  };
  const std::int64_t fileTarget = target(*fileModel);
  const bool fileTakes = origin < 3 && fileTarget >= 0 && fileTarget <= INT32_MAX;
  FuzzCheck(file->seek(fileStream, offset, origin) == (fileTakes ? 0 : -1));
  if (fileTakes) {
    fileModel->position = fileTarget;
    FuzzCheck(file->eof(fileStream) == 0);
  }
  FuzzCheck(file->tell(fileStream) == fileModel->position);

  FuzzCheck(memory->seek(memoryStream, offset, origin) == (origin < 3 ? 0 : -1));
  if (origin < 3) {
    memoryModel->position = std::clamp<std::int64_t>(target(*memoryModel), 0, memoryModel->size);
    FuzzCheck(memory->eof(memoryStream) == 0);
  }
  FuzzCheck(memory->tell(memoryStream) == memoryModel->position);
}

// A read into a buffer of exactly the bytes it may fill; what it gave must lie at the position.
void Read(const StreamFunctions* functions, void* stream, Model* model, bool partialLast,
          std::size_t elementSize, std::size_t count) {
  const std::int64_t left = std::max<std::int64_t>(model->size - model->position, 0);
  const std::size_t room =
      elementSize > SIZE_MAX / 2 ? static_cast<std::size_t>(left) : elementSize * count;
  const std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[room]);
  const std::size_t got = functions->read(buffer.get(), elementSize, count, stream);
  FuzzCheck(got <= count);
  const std::size_t whole = elementSize == 0 ? 0 : std::min<std::size_t>(count, left / elementSize);
  std::size_t bytes = got * elementSize;
  if (partialLast && got == 1 && whole == 0) {
    bytes = static_cast<std::size_t>(left);  // the last partial element
  } else {
    FuzzCheck(got == whole);
  }
  FuzzCheck(bytes <= static_cast<std::size_t>(left));
  FuzzCheck(bytes == 0 || std::memcmp(buffer.get(), model->data + model->position, bytes) == 0);
  model->position += static_cast<std::int64_t>(bytes);
  FuzzCheck(functions->tell(stream) == model->position);
  if (got == 0 && (left == 0 || (!partialLast && count > 0 && elementSize > 0)))
    FuzzCheck(functions->eof(stream) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = FilePath();
  if (size > 0x100000) return 0;
  WriteFile(path, data, size);
  const std::int32_t blocks = g_tracker.blockCount;
  const StreamFunctions* file = GetFileStreamFunctions();
  const StreamFunctions* memory = GetMemoryStreamFunctions();
  void* fileStream = OpenFileStream(path.c_str());
  void* memoryStream = OpenMemoryStream(data, static_cast<std::int32_t>(size));
  FuzzCheck(fileStream != nullptr && memoryStream != nullptr);
  Model fileModel{data, static_cast<std::int64_t>(size), 0};
  Model memoryModel = fileModel;

  FuzzInput input(data, size);
  for (int i = 0; i < 64; ++i) {
    if (input.Below(3) == 0) {
      Seek(file, fileStream, &fileModel, memory, memoryStream, &memoryModel, input);
    } else {
      const std::size_t elementSize = ElementSize(input);
      const std::size_t count = elementSize > 0x1000 ? 2 : input.Below(70);
      Read(file, fileStream, &fileModel, false, elementSize, count);
      Read(memory, memoryStream, &memoryModel, true, elementSize, count);
    }
    FuzzCheck(file->isReady(fileStream) == 1 && memory->isReady(memoryStream) == 1);
  }
  FuzzCheck(file->close(fileStream) == 0 && memory->close(memoryStream) == 0);
  FuzzCheck(g_tracker.blockCount == blocks);
  return 0;
}
