// Host back end of file streams and folders: the C library and POSIX.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "stream.h"
#include "stream_file_backend.h"

void* FileBackendOpen(const char* fileName, std::int64_t* size) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) return nullptr;
  // A folder opens here, but not on Windows.
  struct stat status;
  // The check is made on the opened file, not on its name, so it describes what will be read. It
  // turns away pipes and devices as well as folders, since only a regular file has a fixed size to
  // report.
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  *size = status.st_size;
  return file;
}

int FileBackendSeek(void* file, std::int32_t position) {
  return std::fseek(static_cast<std::FILE*>(file), position, SEEK_SET) == 0 ? 0 : -1;
}

int FileBackendRead(void* file, void* buffer, std::uint32_t bytes, std::uint32_t* bytesRead) {
  auto* stdioFile = static_cast<std::FILE*>(file);
  *bytesRead = static_cast<std::uint32_t>(std::fread(buffer, 1, bytes, stdioFile));
  // A short count alone is no failure: fread also stops early at the end of the file, and ferror
  // tells the two apart.
  return std::ferror(stdioFile) ? -1 : 0;
}

int FileBackendClose(void* file) {
  return std::fclose(static_cast<std::FILE*>(file)) == 0 ? 0 : -1;
}

int SetFolder(const char* path) { return chdir(path) == 0 ? 1 : 0; }

int GetFolder(char* buffer) {
  // The buffer must also hold the terminator, so a path of 260 or more characters gives 0.
  if (getcwd(buffer, kFolderBufferSize) == nullptr) return 0;
  return static_cast<int>(std::strlen(buffer));
}
