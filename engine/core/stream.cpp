/*
 * Serves reads from an open file or from a block of memory through function tables of one shape. A
 * file stream's calls go from its table through fileAccess in g_stream to the platform back end,
 * while the memory table names its functions directly. Each open allocates a tracked record that
 * the matching close frees, so a record must be used only with its own kind of function and not
 * after the close. The records hold the position and the end flag: a read at the end of the data
 * sets the flag, and a successful seek clears it.
 */
#include "stream.h"

#include <algorithm>
#include <cstring>

#include "log.h"
#include "memory.h"
#include "stream_file_backend.h"

namespace {

struct FileStream {
  void* file;  // the back end's handle
  std::int32_t eof;
  std::int32_t position;
  std::int32_t size;  // taken at open
};

// The position stays within 0 to size: it starts at 0, seeks clamp it and a read advances it by no
// more than what is left.
struct MemoryStream {
  const unsigned char* bytes;
  std::int32_t size;
  std::int32_t position;
  std::int32_t eof;
};

// The new position a seek asks for; false for an unknown origin.
bool SeekTarget(int origin, std::int32_t offset, std::int32_t position, std::int32_t size,
                std::int64_t* target) {
  // The sums are made in 64 bits, so two 32-bit values cannot overflow. With size 100, an offset
  // of -10 from the end gives 90.
  switch (origin) {
    case kStreamSeekSet:
      *target = offset;
      return true;
    case kStreamSeekCurrent:
      *target = std::int64_t{position} + offset;
      return true;
    case kStreamSeekEnd:
      *target = std::int64_t{size} + offset;
      return true;
    default:
      return false;
  }
}

// The file stream's table entries call whatever the file access table holds at the time.
template <auto Entry>
struct Forwarder;

// Result and Args are deduced from the member pointer, so Call has the entry's exact signature and
// fits the stream table as a plain function pointer.
template <typename Result, typename... Args, Result (*FileAccessFunctions::*Entry)(Args...)>
struct Forwarder<Entry> {
  static Result Call(Args... args) { return (g_stream.fileAccess.*Entry)(args...); }
};

// Entries are matched by position. Several share a type, such as eof and isReady, so swapping them
// would still compile.
constexpr FileAccessFunctions kFileAccessFunctions = {
    OpenFileStream, CloseFileStream,   TellFileStream, SeekFileStream, ReadFileStream,
    EofFileStream,  IsReadyFileStream, SetFolder,      GetFolder,
};

constexpr StreamFunctions kFileStreamFunctions = {
    Forwarder<&FileAccessFunctions::tell>::Call,    Forwarder<&FileAccessFunctions::seek>::Call,
    Forwarder<&FileAccessFunctions::read>::Call,    Forwarder<&FileAccessFunctions::eof>::Call,
    Forwarder<&FileAccessFunctions::isReady>::Call, Forwarder<&FileAccessFunctions::close>::Call,
};

constexpr StreamFunctions kMemoryStreamFunctions = {
    TellMemoryStream, SeekMemoryStream,    ReadMemoryStream,
    EofMemoryStream,  IsReadyMemoryStream, CloseMemoryStream,
};

}  // namespace

// Because of constinit the tables are filled without run-time code, so constructors of other
// globals can already use them.
constinit StreamState g_stream = {kFileAccessFunctions, kFileStreamFunctions,
                                  kMemoryStreamFunctions};

void FillFileAccessFunctions() { g_stream.fileAccess = kFileAccessFunctions; }

void FillStreamFunctions() {
  g_stream.fileStream = kFileStreamFunctions;
  g_stream.memoryStream = kMemoryStreamFunctions;
}

const StreamFunctions* GetFileStreamFunctions() { return &g_stream.fileStream; }

const StreamFunctions* GetMemoryStreamFunctions() { return &g_stream.memoryStream; }

void* OpenFileStream(const char* fileName) {
  std::int64_t size = 0;
  void* handle = FileBackendOpen(fileName, &size);
  if (handle == nullptr) return nullptr;
  auto* file =
      size <= INT32_MAX ? static_cast<FileStream*>(PELTO_ALLOC(sizeof(FileStream))) : nullptr;
  // A file over INT32_MAX bytes arrives here too, as its size and positions would not fit the
  // record. The handle has no owner yet and must be closed.
  if (file == nullptr) {
    FileBackendClose(handle);
    return nullptr;
  }
  *file = FileStream{handle, 0, 0, static_cast<std::int32_t>(size)};
  return file;
}

int CloseFileStream(void* stream) {
  auto* file = static_cast<FileStream*>(stream);
  // The record is freed even if this fails, so a close cannot be tried again.
  const int result = FileBackendClose(file->file);
  FreeTracked(file);
  return result;
}

std::int32_t TellFileStream(void* stream) { return static_cast<FileStream*>(stream)->position; }

int SeekFileStream(void* stream, std::int32_t offset, int origin) {
  auto* file = static_cast<FileStream*>(stream);
  std::int64_t target = 0;
  if (!SeekTarget(origin, offset, file->position, file->size, &target)) return -1;
  // Checked before the narrowing: position 2147483647 plus 1 would otherwise wrap to a negative
  // value. Negative targets within range are left for the back end to refuse.
  if (target < INT32_MIN || target > INT32_MAX) return -1;
  if (FileBackendSeek(file->file, static_cast<std::int32_t>(target)) != 0) return -1;
  file->position = static_cast<std::int32_t>(target);
  file->eof = 0;
  return 0;
}

std::size_t ReadFileStream(void* buffer, std::size_t elementSize, std::size_t count, void* stream) {
  auto* file = static_cast<FileStream*>(stream);
  // A seek may have left the position past the end.
  if (file->position >= file->size) {
    file->eof = 1;
    return 0;
  }
  // Whole elements that are asked for and left; compared by quotient, as the product may wrap.
  const std::size_t remaining = static_cast<std::size_t>(file->size - file->position);
  // With 10 bytes left, elements of 4 and a count of 5, this gives 2 elements, or 8 bytes. The
  // next read finds 2 bytes, gets 0 and sets the end flag.
  const std::size_t whole = elementSize == 0 ? 0 : std::min(count, remaining / elementSize);
  if (whole == 0) {
    file->eof = 1;
    return 0;
  }
  // The product is at most remaining, so it fits 32 bits.
  const auto bytes = static_cast<std::uint32_t>(whole * elementSize);
  std::uint32_t bytesRead = 0;
  const int result = FileBackendRead(file->file, buffer, bytes, &bytesRead);
  file->position += static_cast<std::int32_t>(bytes);
  if (result != 0) return 0;
  // An element size of 0 has already returned above, so this cannot divide by zero.
  return bytesRead / elementSize;
}

int EofFileStream(void* stream) { return static_cast<FileStream*>(stream)->eof; }

int IsReadyFileStream(void*) { return 1; }

void* OpenMemoryStream(const void* bytes, std::int32_t size) {
  // Null bytes with size 0 make a valid empty stream: its first read sets the end flag before any
  // copy.
  if (size < 0 || (bytes == nullptr && size > 0)) {
    WriteLogFormat("メモリストリームを開けませんでした データの位置 %p サイズ %d", bytes,
                   static_cast<int>(size));
    return nullptr;
  }
  auto* memory = static_cast<MemoryStream*>(PELTO_ALLOC(sizeof(MemoryStream)));
  if (memory == nullptr) return nullptr;
  *memory = MemoryStream{static_cast<const unsigned char*>(bytes), size, 0, 0};
  return memory;
}

int CloseMemoryStream(void* stream) {
  FreeTracked(stream);
  return 0;
}

std::int32_t TellMemoryStream(void* stream) { return static_cast<MemoryStream*>(stream)->position; }

int SeekMemoryStream(void* stream, std::int32_t offset, int origin) {
  auto* memory = static_cast<MemoryStream*>(stream);
  std::int64_t target = 0;
  if (!SeekTarget(origin, offset, memory->position, memory->size, &target)) return -1;
  // Clamping in 64 bits comes before the cast. With size 100, a seek to 500 lands on 100 and
  // succeeds; only an unknown origin fails.
  memory->position = static_cast<std::int32_t>(std::clamp<std::int64_t>(target, 0, memory->size));
  memory->eof = 0;
  return 0;
}

std::size_t ReadMemoryStream(void* buffer, std::size_t elementSize, std::size_t count,
                             void* stream) {
  auto* memory = static_cast<MemoryStream*>(stream);
  if (memory->position == memory->size) {
    memory->eof = 1;
    return 0;
  }
  // Must precede the division below. Away from the end, an empty request leaves the flag alone.
  if (count == 0 || elementSize == 0) return 0;
  const std::size_t remaining = static_cast<std::size_t>(memory->size - memory->position);
  std::size_t elements = std::min(count, remaining / elementSize);
  std::size_t bytes = elements * elementSize;
  if (elements == 0) {
    // Less than one element is left: it goes out as one.
    elements = 1;
    // With 10 bytes and elements of 4, one read gives 2 elements, the next gives 1 holding just 2
    // bytes. The rest of that element in the buffer is not written.
    bytes = remaining;
  }
  std::memcpy(buffer, memory->bytes + memory->position, bytes);
  memory->position += static_cast<std::int32_t>(bytes);
  memory->eof = 0;
  return elements;
}

int EofMemoryStream(void* stream) { return static_cast<MemoryStream*>(stream)->eof; }

int IsReadyMemoryStream(void*) { return 1; }
