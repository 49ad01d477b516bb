/*
 * Carries out the file and folder calls with the Win32 API, passing the HANDLE itself as the void
 * pointer that the stream record keeps.
 */
#include <windows.h>

#include "stream.h"
#include "stream_file_backend.h"

void* FileBackendOpen(const char* fileName, std::int64_t* size) {
  HANDLE file = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileA reports failure with this value, not with null, so it is translated for callers
  // that test for null.
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  // 0xFFFFFFFF can also be the true low half of a size, as in a file one byte short of 4 GB; only
  // the last error tells them apart.
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
    CloseHandle(file);
    return nullptr;
  }
  *size = static_cast<std::int64_t>(high) << 32 | low;
  return file;
}

int FileBackendSeek(void* file, std::int32_t position) {
  return SetFilePointer(file, position, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ? -1 : 0;
}

int FileBackendRead(void* file, void* buffer, std::uint32_t bytes, std::uint32_t* bytesRead) {
  DWORD read = 0;
  const BOOL done = ReadFile(file, buffer, bytes, &read, nullptr);
  *bytesRead = read;
  return done ? 0 : -1;
}

int FileBackendClose(void* file) { return CloseHandle(file) ? 0 : -1; }

int SetFolder(const char* path) { return SetCurrentDirectoryA(path) ? 1 : 0; }

int GetFolder(char* buffer) {
  // A folder too long for the buffer gives the size it would need, and nothing in the buffer.
  const DWORD length = GetCurrentDirectoryA(kFolderBufferSize, buffer);
  return length < kFolderBufferSize ? static_cast<int>(length) : 0;
}
