// What the log needs from the platform. The Windows back end uses the real file and debugger
// calls; the host back end writes with the C library and keeps the debugger text for tests.
#pragma once
#include <cstddef>

// Deletes "AppLog.txt" in the current folder and creates it anew, empty.
void LogBackendResetFile();
// Opens "AppLog.txt" in the given folder once, appends lead and then text, closes it and returns
// to the folder that was current. A file that cannot be opened is skipped silently.
void LogBackendAppendParts(const char* folder, const char* lead, std::size_t leadLength,
                           const char* text, std::size_t textLength);
void LogBackendDebugOutput(const char* text);
