// The few calls by which the floors below reach the system floor above them (start-up, the main
// window and its message pump). Start-up installs the system's procedures here
// (InstallSystemHooks, system/system.h); until then each hook does what the library does without
// a main window, so the lower modules also run alone, in tests and tools.
#pragma once

struct SystemHooks {
  // The first step of drawing and loading bodies: while the application is inactive, messages
  // are processed instead of drawing, and the surfaces are restored once it is active again.
  // Uninstalled: returns at once.
  void (*waitWhileInactive)();
  // The body of ProcessMessage, for waits that keep the main window's messages moving; -1 once
  // the program is to end. Uninstalled: reports the quit flag alone (-1 when set, else 0).
  int (*processMessages)();
  // Gives the main window the style, place and cursor of the current screen mode. Uninstalled:
  // does nothing (0).
  int (*applyWindowStyle)();
  // The shut-down of every module, for FatalStop. Uninstalled: FinishShutDown alone.
  int (*endSystem)();
};

extern SystemHooks g_systemHooks;

// The last step of every shut-down: back to the start folder, then the tracked-memory dump.
int FinishShutDown();
