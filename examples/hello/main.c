// The smallest complete Pelto program: a window, one picture, Escape to end.
#include <pelto.h>

int main(void) {
  ChangeWindowMode(1);
  SetWindowTitleText("Hello, Pelto");
  if (InitSystem() == -1) return 1;
  int picture = LoadGraphFromFile("picture.png");
  SetDrawTarget(SCREEN_BACK);
  while (ProcessMessage() == 0 && !CheckKeyDown(PELTO_KEY_ESCAPE)) {
    ClearDrawTarget();
    PutGraph(0, 0, picture, 1);
    FlipScreen();
  }
  EndSystem();
  return 0;
}
