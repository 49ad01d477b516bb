/*
 * Turns raw version numbers and CPUID registers into the text and flags that the start-up report
 * logs. The functions share no state. ReadCpuIdentity comes before ReadTimeStamp, since its
 * hasTimeStamp tells whether the counter can be read; builds for other processors get zeros from
 * both.
 */
#include "system/system_report.h"

#include <cstdio>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace {

// Platform 1 is told apart by minor alone, platform 2 by major and, for 5, by minor too: 2, 5, 1
// gives "XP" and 0x107, while major 6 matches nothing.
const char* WindowsName(const WindowsVersion& v, int* osCode) {
  switch (v.platform) {
    case 0:
      *osCode = 0;
      return "3.1";
    case 1:
      if (v.minor == 0) {
        *osCode = 1;
        return v.service[0] == 'C' ? "95OSR2" : "95";
      }
      if (v.minor == 10) {
        *osCode = 2;
        return v.service[0] == 'A' ? "98SE" : "98";
      }
      if (v.minor == 90) {
        *osCode = 3;
        return "Me";
      }
      return "";
    case 2:
      if (v.major == 3) {
        *osCode = 0x104;
        return "NT 3.51";
      }
      if (v.major == 4) {
        *osCode = 0x105;
        return "4.0";
      }
      if (v.major == 5 && v.minor == 0) {
        *osCode = 0x106;
        return "2000";
      }
      if (v.major == 5 && v.minor == 1) {
        *osCode = 0x107;
        return "XP";
      }
      return "";
    default:
      return "";
  }
}

}  // namespace

void DescribeWindowsVersion(const WindowsVersion& version, int* osCode, char* text,
                            std::size_t size) {
  char name[32];
  std::snprintf(name, sizeof name, "Windows%s", WindowsName(version, osCode));
  std::snprintf(text, size, "%s ( Build %u %s )", name, version.build, version.service);
}

CpuIdentity ReadCpuIdentity() {
  // Zeroed first: the copies below fill 12 and 48 bytes, so vendor[12] and name[48] stay as
  // terminators.
  CpuIdentity identity{};
#if defined(__i386__) || defined(__x86_64__)
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  // On 32-bit processors this also checks that the ID flag can be toggled.
  if (__get_cpuid_max(0, nullptr) == 0) return identity;
  identity.hasCpuid = 1;
  __cpuid(0, eax, ebx, ecx, edx);
  std::memcpy(identity.vendor, &ebx, 4);
  std::memcpy(identity.vendor + 4, &edx, 4);
  std::memcpy(identity.vendor + 8, &ecx, 4);
  __cpuid(1, eax, ebx, ecx, edx);
  identity.hasTimeStamp = (edx >> 4) & 1;
  identity.hasMmx = (edx >> 23) & 1;
  // The name is three leaves of 16 bytes; it stays empty unless the processor reports all of them.
  if (static_cast<unsigned int>(__get_cpuid_max(0x80000000, nullptr)) >= 0x80000004u) {
    unsigned int words[12];
    for (unsigned int leaf = 0; leaf < 3; ++leaf)
      __cpuid(0x80000002 + leaf, words[leaf * 4], words[leaf * 4 + 1], words[leaf * 4 + 2],
              words[leaf * 4 + 3]);
    std::memcpy(identity.name, words, 48);
  }
#endif
  return identity;
}

std::uint64_t ReadTimeStamp() {
#if defined(__i386__) || defined(__x86_64__)
  return __rdtsc();
#else
  return 0;
#endif
}

// Doubles a half-second count and divides by a million: 1234567890 ticks make 2469.13, returned as
// 2469.
int ProcessorMhz(std::uint64_t ticks) { return static_cast<int>(ticks * 0.000002); }
