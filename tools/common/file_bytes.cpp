/*
 * Appends a file to the vector in 64 KB chunks, in binary mode so that no byte is translated.
 */
#include "file_bytes.h"

#include <cstdio>

bool ReadWholeFile(const char* path, std::vector<unsigned char>* bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  bytes->clear();
  unsigned char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes->insert(bytes->end(), chunk, chunk + got);
  // fread gives 0 both at the end and on an error.
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}
