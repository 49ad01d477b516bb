// Host back end of the log: the C library in place of the file calls, and a string in place of
// the debugger output, so that tests can read what a debugger would have shown.
#include <cstdio>
#include <string>

#include "log_backend.h"

std::string g_hostDebugOutput;

void LogBackendResetFile() {
  std::remove("AppLog.txt");
  if (std::FILE* file = std::fopen("AppLog.txt", "wbx")) std::fclose(file);
}

void LogBackendAppendParts(const char* folder, const char* lead, std::size_t leadLength,
                           const char* text, std::size_t textLength) {
  const std::string path = std::string(folder) + "/AppLog.txt";
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return;
  std::fwrite(lead, 1, leadLength, file);
  std::fwrite(text, 1, textLength, file);
  std::fclose(file);
}

void LogBackendDebugOutput(const char* text) { g_hostDebugOutput += text; }
