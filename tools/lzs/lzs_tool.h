// The lzs program's commands, callable without a process.
#pragma once

#include <string>

// The command line of the lzs program, argv[0] being the program name:
//   lzs pack IN OUT      lzs unpack IN OUT      lzs info FILE
// What the program prints goes to *out and *err (whole lines). Returns the exit status: 0 on
// success, 1 when a file cannot be read or written or is damaged (nothing is written then), 2 for
// a wrong command line.
int RunLzsTool(int argc, const char* const* argv, std::string* out, std::string* err);
