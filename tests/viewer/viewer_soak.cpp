// The viewer's loop with the application log on, for the soak check: after every reload of the
// scene it prints the tracker's totals and the process's working set, and after EndSystem the
// number of reloads. The scene and its files are the viewer's own.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/memory.h"
#include "pelto.h"
#include "viewer.h"

namespace {

void PrintTotals(const char* what, int count) {
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  std::printf("%s %d tracked=%d blocks=%d ws=%llu\n", what, count,
              static_cast<int>(g_tracker.totalSize), static_cast<int>(g_tracker.blockCount),
              static_cast<unsigned long long>(memory.WorkingSetSize));
  std::fflush(stdout);
}

}  // namespace

int main() {
  int frames[kSceneFrameCount];
  int pictures[kScenePictureCount];
  std::fill(std::begin(frames), std::end(frames), -1);

  ChangeWindowMode(1);
  SetWindowTitleText("Vorrel soak");
  if (InitSystem() == -1) return -1;
  SetDrawTarget(SCREEN_BACK);
  SetMouseCursorVisible(1);
  LoadSceneFrames(frames, 6);
  const int background = LoadGraphFromFile("data\\Vorrelback.png");
  LoadScenePictures(pictures);
  PrintTotals("loaded", 0);

  int reloads = 0;
  while (CheckKeyDown(1) == 0) {
    const int pass = ViewerPass(frames, background, pictures);
    if (pass == kPassWindowClosed) return 0;
    if (pass == kPassReloaded) PrintTotals("reload", ++reloads);
  }
  EndSystem();
  std::printf("ended reloads=%d\n", reloads);
  return 0;
}
