// Streams: the picture decoders read a file on disk or an image already in memory through the
// same six operations. A stream travels as the pair (StreamFunctions table, record pointer).
//
// File access goes through a second table, FileAccessFunctions, which also carries the two folder
// operations. The file stream's own table only forwards to it, so an entry replaced there takes
// effect for every open file stream as well.
#pragma once
#include <cstddef>
#include <cstdint>

// Seek origins.
constexpr int kStreamSeekSet = 0;
constexpr int kStreamSeekCurrent = 1;
constexpr int kStreamSeekEnd = 2;

struct StreamFunctions {
  std::int32_t (*tell)(void* stream);
  int (*seek)(void* stream, std::int32_t offset, int origin);  // 0, or -1
  // Returns the number of elements read; see the read operations below for the end of the data.
  std::size_t (*read)(void* buffer, std::size_t elementSize, std::size_t count, void* stream);
  int (*eof)(void* stream);
  int (*isReady)(void* stream);
  int (*close)(void* stream);  // 0, or -1
};

struct FileAccessFunctions {
  void* (*open)(const char* fileName);  // a file stream record, or null
  int (*close)(void* stream);
  std::int32_t (*tell)(void* stream);
  int (*seek)(void* stream, std::int32_t offset, int origin);
  std::size_t (*read)(void* buffer, std::size_t elementSize, std::size_t count, void* stream);
  int (*eof)(void* stream);
  int (*isReady)(void* stream);
  int (*setFolder)(const char* path);  // non-zero on success
  int (*getFolder)(char* buffer);      // buffer of kFolderBufferSize bytes; length, or 0
};

constexpr std::size_t kFolderBufferSize = 260;

struct StreamState {
  FileAccessFunctions fileAccess;
  StreamFunctions fileStream;
  StreamFunctions memoryStream;
};

// Holds the file implementations and both stream tables from program start, so a stream can be
// opened before start-up; start-up fills them again, putting back any entry that was replaced.
extern StreamState g_stream;

void FillFileAccessFunctions();
void FillStreamFunctions();

const StreamFunctions* GetFileStreamFunctions();
const StreamFunctions* GetMemoryStreamFunctions();

// The file implementations. The file is opened for reading, shared with other readers, and must
// exist; its size is taken at open. Returns null when it cannot be opened (or is 2 GB or more).
void* OpenFileStream(const char* fileName);
int CloseFileStream(void* stream);
std::int32_t TellFileStream(void* stream);
// Moves the file pointer; a position the file cannot take (before its start) gives -1 and keeps
// the old one. A position past the end is taken, and reads there find the end of the data.
int SeekFileStream(void* stream, std::int32_t offset, int origin);
// Reads whole elements only: when not one whole element is left, sets the end flag and returns 0.
std::size_t ReadFileStream(void* buffer, std::size_t elementSize, std::size_t count, void* stream);
int EofFileStream(void* stream);
int IsReadyFileStream(void* stream);
int SetFolder(const char* path);
int GetFolder(char* buffer);

// The bytes belong to the caller and must outlive the stream. Returns null when the record cannot
// be allocated, or for a negative size or null bytes with a positive size (logged).
void* OpenMemoryStream(const void* bytes, std::int32_t size);
int CloseMemoryStream(void* stream);
std::int32_t TellMemoryStream(void* stream);
// Clamps the new position to the data.
int SeekMemoryStream(void* stream, std::int32_t offset, int origin);
// Hands out a final partial element, counted as 1, and sets the end flag only on the read after.
std::size_t ReadMemoryStream(void* buffer, std::size_t elementSize, std::size_t count,
                             void* stream);
int EofMemoryStream(void* stream);
int IsReadyMemoryStream(void* stream);
