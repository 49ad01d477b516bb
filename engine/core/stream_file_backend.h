// What file streams need from the platform. The Windows back end uses CreateFileA, ReadFile,
// SetFilePointer and CloseHandle; the host back end the C library.
#pragma once
#include <cstdint>

// Opens an existing file for reading, with reading shared. Returns null when it cannot be opened,
// else the platform's handle with the file's size in *size.
void* FileBackendOpen(const char* fileName, std::int64_t* size);
// Moves the file pointer to position from the file's beginning. Returns 0, or -1.
int FileBackendSeek(void* file, std::int32_t position);
// Reads up to bytes bytes at the file pointer. Returns 0 with the count in *bytesRead, or -1.
int FileBackendRead(void* file, void* buffer, std::uint32_t bytes, std::uint32_t* bytesRead);
// Returns 0, or -1.
int FileBackendClose(void* file);
