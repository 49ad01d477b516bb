// Says whether this process sees a font family: "found" or "absent" on standard output. The
// font-file tests start it while they hold a font of their own, which no other process may see.
// Usage: font_probe FAMILY
#include <windows.h>

#include <cstdio>

namespace {

int CALLBACK Found(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  LOGFONTA family{};
  family.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(family.lfFaceName, argv[1], LF_FACESIZE);
  HDC dc = CreateCompatibleDC(nullptr);
  bool found = false;
  EnumFontFamiliesExA(dc, &family, Found, reinterpret_cast<LPARAM>(&found), 0);
  DeleteDC(dc);
  std::puts(found ? "found" : "absent");
  return 0;
}
