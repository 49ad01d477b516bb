/*
 * Appends log text to the file in the start folder by switching the current folder for the length
 * of one write, so the relative file name lands there.
 */
#include <windows.h>

#include "log_backend.h"
#include "stream.h"

void LogBackendResetFile() {
  DeleteFileA("AppLog.txt");
  // CREATE_NEW fails while the old file still exists, so after a failed delete the old log stays
  // as it was.
  HANDLE file = CreateFileA("AppLog.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

void LogBackendAppendParts(const char* folder, const char* lead, std::size_t leadLength,
                           const char* text, std::size_t textLength) {
  char current[kFolderBufferSize];
  const bool noted = g_stream.fileAccess.getFolder(current) != 0;
  g_stream.fileAccess.setFolder(folder);
  // No sharing: a writer that comes while the file is open loses its text to the debugger only.
  HANDLE file = CreateFileA("AppLog.txt", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    // OPEN_ALWAYS leaves the position at the start of an existing file; without this move the new
    // text would overwrite the oldest lines.
    SetFilePointer(file, 0, nullptr, FILE_END);
    DWORD written;
    if (leadLength > 0) WriteFile(file, lead, static_cast<DWORD>(leadLength), &written, nullptr);
    WriteFile(file, text, static_cast<DWORD>(textLength), &written, nullptr);
    CloseHandle(file);
  }
  // Goes back only if the folder was read; otherwise current holds nothing usable.
  if (noted) g_stream.fileAccess.setFolder(current);
}

void LogBackendDebugOutput(const char* text) { OutputDebugStringA(text); }
