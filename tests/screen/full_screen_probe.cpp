// A program over the public calls that draws a frame of graphs and text every pass and changes
// between window mode and full screen of the desktop kind on request, for the screenshot check
// desktop_full_screen.sh. Usage: full_screen_probe WIDTH HEIGHT (the screen's size). It prints
// "ready" once drawing, and answers files the script makes in its folder:
//   toggle.N  changes the mode: "toggle N windowed=W ms=T handles=H client=X,Y" (the time the
//             change took, whether every graph and font handle is still one, the client area's
//             top-left on the desktop)
//   mouse.N   "mouse N X Y", the mouse position in screen pixels
//   quit      ends with EndSystem, exit code 0
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pelto.h"
#include "request_file.h"

namespace {

struct Frame {
  int width, height;
  int tiles, tile, font;
};

// Eight blocks of colour, a graph drawn into itself and one derived from it, and two lines of
// text, one in a font of the program's own.
void Draw(const Frame& f) {
  ClearDrawTarget();
  for (int i = 0; i < 8; ++i) {
    const int x = (i % 4) * f.width / 4;
    const int y = (i / 4) * f.height / 2;
    PutBox(x, y, x + f.width / 4, y + f.height / 2,
           MakeColor(i & 1 ? 230 : 20, i & 2 ? 200 : 40, i & 4 ? 180 : 60), 1);
  }
  PutGraph(f.width / 8, f.height / 8, f.tiles, 0);
  PutGraph(f.width / 2, f.height / 2, f.tile, 0);
  PutStringWithFont(16, f.height - 80, "Pelto", MakeColor(255, 255, 255), f.font, 0, 0);
  PutString(16, f.height - 32, "full screen", MakeColor(255, 255, 0), 0);
}

}  // namespace

int main(int argc, char** argv) {
  Frame f{argc > 2 ? std::atoi(argv[1]) : 640, argc > 2 ? std::atoi(argv[2]) : 480, -1, -1, -1};
  ChangeWindowMode(1);
  SetFullScreenKind(FULL_SCREEN_DESKTOP);
  SetScreenMode(f.width, f.height, 32);
  SetWindowTitleText("Pelto full screen probe");
  if (InitSystem() == -1) return 1;
  f.tiles = CreateBlankGraph(96, 96, 0);
  SetDrawTarget(f.tiles);
  for (int i = 0; i < 4; ++i)
    PutBox((i % 2) * 48, (i / 2) * 48, (i % 2) * 48 + 48, (i / 2) * 48 + 48,
           MakeColor(i * 80, 255 - i * 60, 128), 1);
  f.tile = DeriveGraph(48, 48, 48, 48, f.tiles);
  f.font = CreateFontToHandle(nullptr, 40, 7, 0, -1, -1);
  SetDrawTarget(SCREEN_BACK);
  std::printf("ready\n");
  std::fflush(stdout);

  int windowed = 1;
  for (int n = 1; ProcessMessage() == 0;) {
    Draw(f);
    FlipScreen();
    if (TakeRequest("toggle." + std::to_string(n))) {
      const int start = GetClockMs();
      windowed = 1 - windowed;
      const int result = ChangeWindowMode(windowed);
      const int ms = GetClockMs() - start;
      const int handles =
          IsGraphHandle(f.tiles) && IsGraphHandle(f.tile) && QueryFontSize(f.font) == 40;
      POINT origin{0, 0};
      ClientToScreen(FindWindowA("Pelto", nullptr), &origin);
      std::printf("toggle %d windowed=%d result=%d ms=%d handles=%d client=%ld,%ld\n", n, windowed,
                  result, ms, handles, origin.x, origin.y);
      std::fflush(stdout);
      ++n;
    }
    for (int m = 1; m <= 10; ++m)
      if (TakeRequest("mouse." + std::to_string(m))) {
        int x = 0;
        int y = 0;
        GetMousePos(&x, &y);
        std::printf("mouse %d %d %d\n", m, x, y);
        std::fflush(stdout);
      }
    if (TakeRequest("quit")) break;
  }
  EndSystem();
  return 0;
}
