/*
 * Joins the stem, "_a" and the rest of the name in a fixed buffer.
 */
#include "image/alpha_file_name.h"

#include <cstring>

bool MakeAlphaFileName(const char* fileName, char (&out)[kAlphaFileNameSize]) {
  out[0] = '\0';
  const std::size_t length = std::strlen(fileName);
  // Two bytes for "_a" and one for the terminator, so 257 characters is the longest name taken.
  if (length + 3 > kAlphaFileNameSize) return false;
  const char* dot = std::strrchr(fileName, '.');
  const std::size_t stem = dot ? static_cast<std::size_t>(dot - fileName) : length;
  std::memcpy(out, fileName, stem);
  std::memcpy(out + stem, "_a", 2);
  std::memcpy(out + stem + 2, fileName + stem, length - stem + 1);
  return true;
}
