// The smallest complete Pelto program: a window, one picture, two lines of text, Escape to end.
#include <pelto.h>

int main(void) {
  SetTextEncoding(TEXT_ENCODING_UTF8);  // this file's strings are UTF-8
  ChangeWindowMode(1);
  SetWindowTitleText("Hello, Pelto");
  if (InitSystem() == -1) return 1;
  int picture = LoadGraphFromFile("picture.png");
  unsigned int white = MakeColor(255, 255, 255);
  SetDrawTarget(SCREEN_BACK);
  while (ProcessMessage() == 0 && !CheckKeyDown(PELTO_KEY_ESCAPE)) {
    ClearDrawTarget();
    PutGraph(0, 0, picture, 1);
    PutString(8, 432, "Café, crème brûlée, Straße", white, 0);
    PutString(8, 452, "こんにちは、世界", white, 0);
    FlipScreen();
  }
  EndSystem();
  return 0;
}
