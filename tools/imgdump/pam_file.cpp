/*
 * Writes a text header and the pixel bytes after it, and removes the file if any step fails.
 */
#include "pam_file.h"

#include <cstddef>
#include <cstdio>

bool WritePam(const char* path, int width, int height, const unsigned char* rgba) {
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const std::size_t size = std::size_t(width) * std::size_t(height) * 4;
  const bool written =
      std::fprintf(file,
                   "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                   width, height) > 0 &&
      (size == 0 || std::fwrite(rgba, 1, size, file) == size);
  // Buffered bytes may be written only now, so a full disk can first show here.
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return true;
  std::remove(path);
  return false;
}
