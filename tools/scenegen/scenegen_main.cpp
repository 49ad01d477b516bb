// scenegen: writes the data folder the Vorrel viewer reads. See kUsage.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "picture_folder.h"
#include "scene_generate.h"
#include "scene_layout.h"

namespace {

// Turns the command line into one Arguments value, gets a SceneSource from either a picture folder
// or the built-in generator, and hands it to WriteSceneData with the output folder and thread
// count. Parse settles argument errors before any picture is read. Later steps report failure by
// returning false and filling a shared error string, which main prints to stderr before it returns
// 1.
const char kUsage[] =
    "usage:\n"
    "  scenegen [--threads N] VIEWER_DIR\n"
    "      Renders the built-in scene and writes the viewer's data below VIEWER_DIR, the folder\n"
    "      vorrel.exe starts in:\n"
    "        VIEWER_DIR/data/Vorrelback.png   640x480 background with the frame and the button\n"
    "        VIEWER_DIR/data/sc6/sc6_C.R.lzs  400x300 24-bit BMP frames in LZS containers, for\n"
    "                                         column C (orbit, left to right) and row R\n"
    "                                         (elevation, top to bottom), 1 to 8\n"
    "        VIEWER_DIR/data/Sum/N.jpg        scene pictures 1 to 12, 160x120\n"
    "  scenegen --from PICTURES_DIR --background PICTURE [--threads N] VIEWER_DIR\n"
    "      Writes the same files from 64 pictures: PICTURES_DIR/C.R.EXT is the frame of column\n"
    "      C and row R (e.g. 3.7.jpg), EXT one of png, jpg, jpeg, bmp, tga (tried in that\n"
    "      order). Frames are scaled to 400x300, PICTURE to 640x480; scene pictures are taken\n"
    "      from the frames. A missing or unreadable picture is an error and nothing is written.\n"
    "  scenegen --help\n"
    "Frames are made on N threads (default: the number of processors). Exit status 0 on\n"
    "success, 1 on an error, 2 on bad arguments.\n";

// An empty string or 0 threads means "not given"; Parse and main test for these values instead of
// keeping separate flags.
struct Arguments {
  std::string viewerDir;
  std::string picturesDir;
  std::string background;
  int threads = 0;
};

int BadArguments(const char* why) {
  std::fprintf(stderr, "scenegen: %s\n%s", why, kUsage);
  return 2;
}

// 0 when parsed, otherwise the exit status to leave with.
int Parse(int argc, char** argv, Arguments* arguments) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      std::fputs(kUsage, stdout);
      // Negative because 0 already means "carry on"; main turns it into exit status 0.
      return -1;
    } else if (std::strcmp(a, "--from") == 0 && hasValue) {
      arguments->picturesDir = argv[++i];
    } else if (std::strcmp(a, "--background") == 0 && hasValue) {
      arguments->background = argv[++i];
    } else if (std::strcmp(a, "--threads") == 0 && hasValue) {
      arguments->threads = std::atoi(argv[++i]);
      // atoi yields 0 for text without a leading number, so "abc" is refused just like "0", and 0
      // stays free to mean "not given".
      if (arguments->threads < 1) return BadArguments("--threads wants a number above 0");
    } else if (a[0] == '-' && a[1] != '\0') {
      return BadArguments((std::string("unknown option or missing value: ") + a).c_str());
    } else if (arguments->viewerDir.empty()) {
      arguments->viewerDir = a;
    } else {
      return BadArguments("more than one VIEWER_DIR");
    }
  }
  if (arguments->viewerDir.empty()) return BadArguments("VIEWER_DIR is missing");
  // Differs only when exactly one of the two was given; both or neither is accepted.
  if (arguments->picturesDir.empty() != arguments->background.empty())
    return BadArguments("--from and --background go together");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (const int status = Parse(argc, argv, &arguments)) return status < 0 ? 0 : status;
  // hardware_concurrency may return 0 when the count is unknown, hence the minimum of 1.
  if (arguments.threads == 0)
    arguments.threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));

  std::string error;
  SceneSource source;
  // Testing picturesDir alone is enough, since Parse has made sure that background is set with it.
  if (!arguments.picturesDir.empty()) {
    if (!ReadPictureFolder(arguments.picturesDir, arguments.background, &source, &error)) {
      std::fprintf(stderr, "scenegen: %s\n", error.c_str());
      return 1;
    }
  } else {
    source = GeneratedScene();
  }
  if (!WriteSceneData(source, arguments.viewerDir, arguments.threads, &error)) {
    std::fprintf(stderr, "scenegen: %s\n", error.c_str());
    return 1;
  }
  std::printf("scenegen: wrote %s/data\n", arguments.viewerDir.c_str());
  return 0;
}
