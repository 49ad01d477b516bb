#include "fatal.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "bodies.h"
#include "lock.h"
#include "log.h"

void FatalStop(const char* message) {
  WriteLog(message);
  WriteLog("\n");
  EndSystemBody();
  DestroyLibraryLock();
  ExitProcess(static_cast<UINT>(-1));
}

void FatalStopFormat(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  FatalStop(message);
}
