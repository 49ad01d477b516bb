// A program over the public calls whose frames last about 100 ms, so that a short tap falls
// between two of them, for the end-to-end check key_presses.sh. It prints "ready" once its
// window is up, then, on request, what it saw of Space and of the left mouse button since the
// last request:
//   ask.N  "ask N presses=P releases=R most=M downFrames=D clicks=C" (P and R summed over the
//          frames, M the most presses of one frame, D the frames in which CheckKeyDown saw the
//          key down, C the left button's presses)
//   quit   ends with EndSystem, exit code 0
#include <windows.h>

#include <cstdio>
#include <string>

#include "pelto.h"
#include "request_file.h"

namespace {

struct Seen {
  int presses, releases, most, downFrames, clicks;
};

}  // namespace

int main() {
  ChangeWindowMode(1);
  SetRunWhileInactive(1);
  SetWindowTitleText("Pelto press probe");
  if (InitSystem() == -1) return 1;
  std::printf("ready\n");
  std::fflush(stdout);

  Seen seen{};
  for (int n = 1; ProcessMessage() == 0;) {
    const int presses = GetKeyPressCount(PELTO_KEY_SPACE);
    seen.presses += presses;
    seen.releases += GetKeyReleaseCount(PELTO_KEY_SPACE);
    if (presses > seen.most) seen.most = presses;
    if (CheckKeyDown(PELTO_KEY_SPACE)) ++seen.downFrames;
    seen.clicks += GetMouseButtonPressCount(MOUSE_LEFT);
    if (TakeRequest("ask." + std::to_string(n))) {
      std::printf("ask %d presses=%d releases=%d most=%d downFrames=%d clicks=%d\n", n,
                  seen.presses, seen.releases, seen.most, seen.downFrames, seen.clicks);
      std::fflush(stdout);
      seen = Seen{};
      ++n;
    }
    if (TakeRequest("quit")) break;
    ClearDrawTarget();
    FlipScreen();
    Sleep(100);
  }
  return EndSystem() == 0 ? 0 : 3;
}
