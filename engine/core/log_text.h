// Line-end conversion for the log file: the platform-free half of the log.
#pragma once
#include <cstddef>

// Copies text (length bytes) into out, which must hold 2 * length + 1 bytes, putting "\r\n" in
// place of each "\n" that has no "\r" before it. At the first "\n" that already has one, the
// conversion stops and the rest is copied unchanged. Returns the converted length; out is
// zero-terminated.
std::size_t ConvertLogLineEnds(const char* text, std::size_t length, char* out);
