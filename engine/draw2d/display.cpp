#include "draw2d/display.h"

DisplayState g_display;

int QueryScreenSize(int* width, int* height) {
  if (width) *width = g_display.screenWidth ? g_display.screenWidth : 640;
  if (height) *height = g_display.screenHeight ? g_display.screenHeight : 480;
  return 0;
}

int QueryScreenBitDepth() { return g_display.screenBitDepth ? g_display.screenBitDepth : 16; }
