// The probes' way of taking requests from the scripts that drive them: the script makes a file
// of the request's name in the probe's folder, the probe takes it (deletes it) and answers on
// standard output. Windows only.
#pragma once
#include <windows.h>

#include <string>

// True once, when the file was there: it is taken.
inline bool TakeRequest(const std::string& name) {
  if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  DeleteFileA(name.c_str());
  return true;
}
