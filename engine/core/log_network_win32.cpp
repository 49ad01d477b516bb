// The network side's error line: its text followed by the socket error number.
#include <winsock2.h>

#include <cstdarg>
#include <cstdio>

#include "log.h"

int WriteNetworkLog(const char* format, ...) {
  const int error = WSAGetLastError();
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return WriteLogFormat("ネットワークログ。%s[%d]", text, error);
}
