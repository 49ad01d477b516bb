/*
 * Pumps the main window's messages on a second thread until the quit flag is set, the lock is
 * refused or the pump returns a negative result, and lets shut-down wait for that end before the
 * thread's handle is closed.
 */
#include "system/keeper.h"

#include "core/lock.h"
#include "core/log.h"
#include "core/window_state.h"
#include "system/message_pump.h"

namespace {

DWORD WINAPI KeeperMain(void*) {
  while (!g_window.quit.load()) {
    if (!KeeperLockLibrary()) break;
    const int result = ProcessMessageBody();
    ++g_window.keeperPasses;
    KeeperUnlockLibrary();
    if (result < 0) break;
    Sleep(17);
  }
  KeeperLeaveQueue();
  // Set last: WaitKeeperThreadEnd polls this flag, so KeeperLeaveQueue is done before the wait can
  // return.
  g_window.keeperEnded = 1;
  return 0;
}

}  // namespace

int StartKeeperThread() {
  g_window.keeperEnded = 0;
  g_window.keeperThread =
      CreateThread(nullptr, 0, KeeperMain, nullptr, 0, &g_window.keeperThreadId);
  if (g_window.keeperThread == nullptr)
    return WriteLog("ProcessMessage をひたすら呼びつづけるスレッドの立ち上げに失敗しました\n");
  return 0;
}

void WaitKeeperThreadEnd() {
  if (g_window.keeperThread == nullptr) return;
  while (!g_window.keeperEnded.load()) Sleep(1);
  CloseHandle(g_window.keeperThread);
  g_window.keeperThread = nullptr;
}
