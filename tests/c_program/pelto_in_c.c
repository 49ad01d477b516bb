// A complete program in C over the public header: start in a window, draw a box and a formatted
// string, present, end. It prints each result for the test that runs it.
#include <stdio.h>

#include "pelto.h"

int main(void) {
  ChangeWindowMode(1);
  SetWindowTitleText("Pelto in C");
  if (InitSystem() == -1) return 1;
  const unsigned int blue = MakeColor(0, 0, 255);
  const int target = SetDrawTarget(SCREEN_BACK);
  const int box = PutBox(0, 0, 64, 64, blue, 1);
  const int text = PutFormatString(0, 70, blue, "%s %d", "C", 99);
  const int flip = FlipScreen();
  const int end = EndSystem();
  printf("target=%d box=%d text=%d flip=%d end=%d\n", target, box, text, flip, end);
  return target == 0 && box == 0 && text == 0 && flip == 0 && end == 0 ? 0 : 1;
}
