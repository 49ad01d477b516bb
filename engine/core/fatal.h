// The orderly stop from inside a body, for a device or resource the system cannot go on
// without: the message goes to the log, the system is shut down, and the process ends with -1.
#pragma once

[[noreturn]] void FatalStop(const char* message);
[[noreturn]] void FatalStopFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
