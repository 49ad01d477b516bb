// imgdump IN OUT.pam: decodes IN with the library's decoder chain (or the picture inside an LZS
// container), writes it as a PAM file of 8-bit RGBA and prints one line naming the decoder, the
// size and the decoded layout:
//   PNG 64 48 32-bit R=00FF0000 G=0000FF00 B=000000FF A=FF000000
// with " LZS" at the end when the picture came out of a container. Errors: one line on standard
// error and exit status 1.
#include <cstdio>
#include <string>
#include <vector>

#include "pam_file.h"
#include "picture_input.h"
#include "rgba_rows.h"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "imgdump: %s\n", message.c_str());
  return 1;
}

void PrintLayoutLine(const PictureInput& input) {
  int count = 0;
  const GraphImageDecoderEntry* decoders = GraphImageDecoders(&count);
  const ColorFormat& f = input.image.format;
  std::printf("%s %d %d %d-bit R=%08X G=%08X B=%08X A=%08X%s\n", decoders[input.decoder].name,
              input.image.width, input.image.height, f.ColorBitDepth, f.RedBitMask, f.GreenBitMask,
              f.BlueBitMask, f.AlphaBitMask, input.viaLzs ? " LZS" : "");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: imgdump IN OUT.pam");
  const char* in = argv[1];
  const char* out = argv[2];

  PictureInput input;
  std::string error;
  if (!DecodePictureFile(in, &input, &error)) return Fail(error);

  std::vector<unsigned char> rgba;
  const bool expanded = ExpandToRgba(&input.image, &rgba);
  const bool written =
      expanded && WritePam(out, input.image.width, input.image.height, rgba.data());
  if (written) PrintLayoutLine(input);
  FreeGraphImage(&input.image);
  if (!expanded) return Fail(std::string(in) + ": the decoded picture cannot be expanded to RGBA");
  if (!written) return Fail(std::string(out) + ": cannot be written");
  return 0;
}
