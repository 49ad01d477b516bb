// What start-up and the display set-up learn of the machine, kept across restarts of the
// window state.
#pragma once
#include <cstdint>

struct SystemInfo {
  char osText[512];
  char processorName[256];
  std::int32_t processorMhz;
  std::uint32_t memoryFree, memoryTotal;  // physical memory, bytes
  char videoDriver[512];
  char videoDescription[512];
  double videoMemoryFree, videoMemoryTotal;  // bytes
};

extern SystemInfo g_systemInfo;
