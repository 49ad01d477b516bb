// A small program over the public calls, with the application log on, for the start-up and
// shut-down checks. Its first argument chooses what it does:
//   run       start, draw passes until Escape or the window closes, end with EndSystem
//   twice     start, start again (which fails and shuts the system down), report both results
//   quick     start and end at once
// It prints one line per result, "name=value", for the script that drives it.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "pelto.h"

namespace {

int Run() {
  if (InitSystem() == -1) return -1;
  SetDrawTarget(SCREEN_BACK);
  POINT origin{0, 0};
  ClientToScreen(FindWindowA("Pelto", nullptr), &origin);
  std::printf("started=1 client=%ld,%ld\n", origin.x, origin.y);
  std::fflush(stdout);
  while (CheckKeyDown(1) == 0) {
    PutBox(0, 0, 640, 480, MakeColor(0, 64, 128), 1);
    PutString(10, 10, "Pelto", MakeColor(255, 255, 255), 0);
    if (ProcessMessage() == -1) {
      std::printf("closed=1\n");
      return 0;
    }
    FlipScreen();
  }
  EndSystem();
  std::printf("ended=1\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "run";
  ChangeWindowMode(1);
  SetWindowTitleText("Pelto probe");
  if (std::strcmp(mode, "twice") == 0) {
    std::printf("first=%d\n", InitSystem());
    std::printf("second=%d\n", InitSystem());
    std::printf("after=%d\n", ProcessMessage());
    return 0;
  }
  if (std::strcmp(mode, "quick") == 0) {
    std::printf("init=%d\n", InitSystem());
    std::printf("end=%d\n", EndSystem());
    return 0;
  }
  return Run();
}
