// apidoc HEADER [REFERENCE]: prints the reference made from the public header; given the
// reference file as well, checks that it is the one the header makes and says where they part.
#include <cstdio>
#include <string>
#include <vector>

#include "api_doc.h"
#include "file_bytes.h"

namespace {

bool ReadText(const char* path, std::string* text) {
  std::vector<unsigned char> bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: apidoc HEADER [REFERENCE]\n");
    return 2;
  }
  std::string header;
  if (!ReadText(argv[1], &header)) {
    std::fprintf(stderr, "apidoc: cannot read %s\n", argv[1]);
    return 2;
  }
  std::string problems;
  const std::string made = MakeApiDoc(header, &problems);
  if (!problems.empty()) {
    std::fprintf(stderr, "apidoc: %s", problems.c_str());
    return 1;
  }
  if (argc == 2) {
    std::fwrite(made.data(), 1, made.size(), stdout);
    return 0;
  }
  std::string kept;
  if (!ReadText(argv[2], &kept)) {
    std::fprintf(stderr, "apidoc: cannot read %s\n", argv[2]);
    return 2;
  }
  if (kept == made) return 0;
  int line = 1;
  std::size_t at = 0;
  while (at < kept.size() && at < made.size() && kept[at] == made[at]) line += kept[at++] == '\n';
  std::fprintf(stderr,
               "apidoc: %s is not the reference %s makes (from line %d); write it again with\n"
               "  apidoc %s > %s\n",
               argv[2], argv[1], line, argv[1], argv[2]);
  return 1;
}
