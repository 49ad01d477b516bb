// Whole-file reading for the command-line tools.
#pragma once
#include <vector>

// Replaces *bytes with the file's contents; false when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::vector<unsigned char>* bytes);
