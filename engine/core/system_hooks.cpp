// The system hooks as they stand until start-up installs the system's procedures.
#include "system_hooks.h"

#include "log.h"
#include "memory.h"
#include "stream.h"
#include "window_state.h"

namespace {

// Without a main window there is no activation to wait for, and nothing could bring it.
void NoActivationToWait() {}

// ProcessMessage without a main window finds no messages and only reports the quit flag.
int ReportQuitFlag() { return g_window.quit ? -1 : 0; }

int NoWindowToStyle() { return 0; }

}  // namespace

SystemHooks g_systemHooks{NoActivationToWait, ReportQuitFlag, NoWindowToStyle, FinishShutDown};

int FinishShutDown() {
  if (g_log.startFolder[0] != '\0') g_stream.fileAccess.setFolder(g_log.startFolder);
  DumpTrackedMemory();
  return 0;
}
