// The body of ProcessMessage: the main window's message pump and the per-frame services; and the
// wait of drawing and loading bodies while the application is inactive.
#include "system/message_pump.h"

#include <windows.h>

#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/graph_record.h"
#include "draw2d/lock_hold.h"
#include "graphics/graph_restore.h"
#include "input/input.h"
#include "input/pad_slots.h"
#include "network/network.h"
#include "sound/sound.h"

namespace {

// Dispatching stops counting a pass as busy after this many messages in one call, so that a
// flood of messages cannot keep the pump from returning.
constexpr int kMessagesPerCall = 5;

// A screen-saver request at the head of the queue is taken first; then thread messages, then
// the main window's. The wide calls keep a character message's text whole for the Unicode
// window. The first look covers the thread's windows and its own messages: when it finds
// nothing, the two looks after it would find nothing either, and are not made (under Wine each
// look is a call to the server, and an empty queue is what a frame's pump finds).
bool TakeMessage(MSG* message) {
  if (!PeekMessageW(message, nullptr, 0, 0, PM_NOREMOVE)) return false;
  if (message->message == WM_SYSCOMMAND && (message->wParam & 0xFFF0) == SC_SCREENSAVE)
    return PeekMessageW(message, message->hwnd, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE);
  return PeekMessageW(message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE) ||
         PeekMessageW(message, g_window.mainWindow, 0, 0, PM_REMOVE);
}

void RunInactiveServices() {
  PumpNetWorkMessages(1);
  if (CountHttpRequests() > 0) ProcessHttpRequests();
  UpdateSound();
  Sleep(1);
}

// While the application is inactive the pump keeps going until it is active again, a close was
// requested or the quit flag is set; while active, or inactive with runWhileInactive set, it
// returns after a pass that dispatched nothing. On any thread but the main one it makes one pass.
void PumpMessages() {
  g_window.messageCount = 0;
  bool previousPassEmpty = false;
  for (;;) {
    const bool running = g_window.active || g_window.runWhileInactive;
    if ((running || g_window.closeRequested) && (previousPassEmpty || g_window.quit)) return;
    bool passEmpty = true;
    if (!g_window.active) Sleep(1);
    MSG message;
    while (TakeMessage(&message)) {
      if (message.message == WM_ACTIVATEAPP) g_window.active = LOWORD(message.wParam) != 0;
      if (g_window.quit) return;
      if (message.message == WM_QUIT) g_window.quit = 1;
      TranslateMessage(&message);
      DispatchMessageW(&message);
      if (++g_window.messageCount >= kMessagesPerCall) break;
      passEmpty = false;
    }
    if (!g_window.active) RunInactiveServices();
    if (g_window.quit || GetCurrentThreadId() != g_window.mainThreadId) return;
    previousPassEmpty = passEmpty;
  }
}

}  // namespace

int ProcessMessageBody() {
  // The pump hands the surfaces to the window's drawing and the restore: no lock stays held.
  ReleaseHeldLocks();
  if (g_window.mainWindow) {
    PumpMessages();
    if (!g_window.windowMode) SetMouseCursorVisibleBody(g_window.cursorRequested);
    UpdateSound();
    CheckMusicStatus();
    DrainKeyboardEvents();
    UpdatePads();
    PumpNetWorkMessages(1);
    if (CountHttpRequests() > 0) ProcessHttpRequests();
  }
  return g_window.quit ? -1 : 0;
}

int ProcessMessageCallBody() {
  const int result = ProcessMessageBody();
  StartInputFrame();
  return result;
}

void WaitWhileInactive() {
  // Without a main window there is no activation to wait for, and nothing could bring it.
  if (g_window.active || g_window.runWhileInactive || !g_window.mainWindow) return;
  while (ProcessMessageBody() == 0 && !g_window.active) {
  }
  if (!g_window.active || !g_graphSystem.initialised) return;
  RestoreScreenSurfaces();
  ForEachHandle(&g_graphTable, RestoreLostGraph);
}

int SetRunWhileInactiveBody(int flag) {
  g_window.runWhileInactive = flag ? 1 : 0;
  return 0;
}
