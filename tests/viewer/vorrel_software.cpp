// The viewer with the Direct3D side switched off before start-up, so that every graph lives in a
// 2D surface and every drawing goes through DirectDraw and the software blitters.
#include "draw2d/display.h"
#include "viewer.h"

int main() {
  SetUse3DDrawingBody(0);
  return VorrelMain();
}
