// The pieces of the start-up system report that need no platform: the name of a Windows version
// and the processor's identity as CPUID tells it.
#pragma once
#include <cstddef>
#include <cstdint>

struct WindowsVersion {
  unsigned int platform;  // 0 Win32s, 1 the 95 family, 2 the NT family
  unsigned int major, minor, build;
  const char* service;  // the service text, never null
};

// Writes "Windows<name> ( Build <build> <service> )" and sets *osCode for a version it knows;
// an unknown version adds no name and leaves *osCode as it was.
void DescribeWindowsVersion(const WindowsVersion& version, int* osCode, char* text,
                            std::size_t size);

struct CpuIdentity {
  int hasCpuid;
  char vendor[13];  // twelve characters from EBX, EDX, ECX
  char name[49];    // empty when the processor gives none
  int hasTimeStamp;
  int hasMmx;
};

// Reads the processor's identity; hasCpuid is 0 on a processor without the instruction.
CpuIdentity ReadCpuIdentity();
// The time-stamp counter, 0 where there is none.
std::uint64_t ReadTimeStamp();
// MHz from the counter's advance over at least 500 ms, cut toward zero.
int ProcessorMhz(std::uint64_t ticks);
