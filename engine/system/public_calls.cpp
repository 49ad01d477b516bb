// The public call frame: take the library lock, run the body, note its result, release the
// lock, return the result.
#include <cstdarg>
#include <cstdio>

#include "core/lock.h"
#include "core/log.h"
#include "graphics/draw_dispatch.h"
#include "graphics/draw_target.h"
#include "graphics/flip.h"
#include "graphics/font.h"
#include "graphics/graph.h"
#include "graphics/graph_load.h"
#include "image/color_format.h"
#include "input/input.h"
#include "pelto.h"
#include "system/message_pump.h"
#include "system/system.h"
#include "system/window.h"

namespace {

template <auto Body, typename... Args>
auto Locked(Args... args) {
  LockLibrary();
  const auto result = Body(args...);
  UnlockLibrary();
  return result;
}

}  // namespace

int InitSystem() { return Locked<InitSystemBody>(); }

int EndSystem() {
  const int result = Locked<EndSystemBody>();
  DestroyLibraryLock();
  return result;
}

int ProcessMessage() { return Locked<ProcessMessageBody>(); }
int ChangeWindowMode(int windowed) { return Locked<ChangeWindowModeBody>(windowed); }
int SetWindowTitleText(const char* text) { return Locked<SetWindowTitleTextBody>(text); }
int SetLogOutputFlag(int flag) { return Locked<SetLogOutputFlagBody>(flag); }
int SetMouseCursorVisible(int visible) { return Locked<SetMouseCursorVisibleBody>(visible); }
int GetMousePos(int* x, int* y) { return Locked<GetMousePosBody>(x, y); }
int GetMouseButtons() { return Locked<GetMouseButtonsBody>(); }
int CheckKeyDown(int key) { return Locked<CheckKeyDownBody>(key); }
unsigned int MakeColor(int r, int g, int b) { return Locked<MakeColorBody>(r, g, b); }
int FlipScreen() { return Locked<FlipScreenBody>(); }
int SetDrawTarget(int target) { return Locked<SetDrawTargetBody>(target); }
int PutGraph(int x, int y, int graph, int flag) { return Locked<PutGraphBody>(x, y, graph, flag); }

int PutBox(int x1, int y1, int x2, int y2, unsigned int color, int fill) {
  return Locked<PutBoxBody>(x1, y1, x2, y2, color, fill);
}

int PutString(int x, int y, const char* text, unsigned int color, int secondColor) {
  return Locked<PutStringBody>(x, y, text, color, secondColor);
}

// Formats before taking the lock, then draws as PutString with 0 as second colour.
int PutFormatString(int x, int y, unsigned int color, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return Locked<PutStringBody>(x, y, static_cast<const char*>(text), color, 0);
}

int LoadGraphFromFile(const char* fileName) { return Locked<LoadGraphFromFileBody>(fileName); }
int DeleteGraph(int graph) { return Locked<DeleteGraphBody>(graph); }

int CreateGraphFromBuffer(const void* bytes, int size, const void* secondBytes, int secondSize,
                          int allowTexture, int reversed) {
  return Locked<CreateGraphFromBufferBody>(bytes, size, secondBytes, secondSize, allowTexture,
                                           reversed);
}
