// The lzs tool: an encoder for the LZS container and the pack / unpack / info commands.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The escape value the encoder uses: the least frequent byte of the data, the lowest on a tie.
unsigned char ChooseLzsEscape(const unsigned char* data, std::size_t size);

// Packs size bytes into a complete LZS file image (header included). False, with the image
// cleared, when the data or the packed file would not fit the header's 32-bit fields.
bool PackLzs(const unsigned char* data, std::size_t size, std::vector<unsigned char>* image);

// The command line of the lzs program, argv[0] being the program name:
//   lzs pack IN OUT      lzs unpack IN OUT      lzs info FILE
// What the program prints goes to *out and *err (whole lines). Returns the exit status: 0 on
// success, 1 when a file cannot be read or written or is damaged (nothing is written then), 2 for
// a wrong command line.
int RunLzsTool(int argc, const char* const* argv, std::string* out, std::string* err);
