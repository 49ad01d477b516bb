#include <windows.h>

#include <cstring>

#include "stream.h"
#include "stream_file_backend.h"
#include "wide_text.h"

void* FileBackendOpen(const char* fileName, std::int64_t* size) {
  wchar_t name[kWidePathSize];
  if (!WideFileNameOf(fileName, name)) return nullptr;
  HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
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

// Folders are the library's own, never a program's text: they are kept in UTF-8 whatever the
// setting, so that any folder can be left and found again.
int SetFolder(const char* path) {
  wchar_t wide[kWidePathSize];
  if (!WideTextOf(TextSpan{path, std::strlen(path), kTextUtf8}, wide)) return 0;
  return SetCurrentDirectoryW(wide) ? 1 : 0;
}

int GetFolder(char* buffer) {
  wchar_t wide[kWidePathSize];
  const DWORD length = GetCurrentDirectoryW(kWidePathSize, wide);
  // A folder too long for the buffer gives nothing in the buffer.
  if (length == 0 || length >= kWidePathSize ||
      Utf16ToText(reinterpret_cast<const char16_t*>(wide), kTextUtf8, buffer,
                  kFolderBufferSize) == -1) {
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<int>(std::strlen(buffer));
}
