// Writes RGBA rows as a PAM file (P7, TUPLTYPE RGB_ALPHA, MAXVAL 255).
#pragma once

// False when the file cannot be written whole; a partly written file is removed.
bool WritePam(const char* path, int width, int height, const unsigned char* rgba);
