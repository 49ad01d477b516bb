/*
 * Logs the message, shuts the system down through its hook, then destroys the lock and exits.
 */
#include "fatal.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "lock.h"
#include "log.h"
#include "system_hooks.h"

void FatalStop(const char* message) {
  WriteLog(message);
  WriteLog("\n");
  g_systemHooks.endSystem();
  DestroyLibraryLock();
  ExitProcess(static_cast<UINT>(-1));
}

void FatalStopFormat(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 1023 characters plus the terminator.
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  FatalStop(message);
}
