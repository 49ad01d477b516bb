// An encoder for the LZS container.
#pragma once

#include <cstddef>
#include <vector>

// The escape value the encoder uses: the least frequent byte of the data, the lowest on a tie.
unsigned char ChooseLzsEscape(const unsigned char* data, std::size_t size);

// Packs size bytes into a complete LZS file image (header included). False, with the image
// cleared, when the data or the packed file would not fit the header's 32-bit fields.
bool PackLzs(const unsigned char* data, std::size_t size, std::vector<unsigned char>* image);
