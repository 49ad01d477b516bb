/*
 * Checks the pieces of a system report with fixed inputs: the text and code for a Windows version,
 * and the processor speed worked out from a tick count. The processor's own identity and time
 * stamp are read live, so that test is built for x86 only and checks form, not exact values. The
 * last test covers the random generator, whose state is shared and must be seeded before each
 * sequence.
 */
#include "system/system_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/random.h"

namespace {

TEST(SystemReport, NamesEachKnownWindowsAndItsCode) {
  // The first number matters as much as the version: 4.0 is Windows95 after a 1 and Windows4.0
  // after a 2. An empty last field still leaves its separating space, hence the two spaces before
  // the closing bracket.
  const struct {
    WindowsVersion version;
    const char* text;
    int code;
  } cases[] = {
      {{0, 3, 10, 0, ""}, "Windows3.1 ( Build 0  )", 0},
      {{1, 4, 0, 950, ""}, "Windows95 ( Build 950  )", 1},
      {{1, 4, 0, 1111, "C"}, "Windows95OSR2 ( Build 1111 C )", 1},
      {{1, 4, 10, 1998, ""}, "Windows98 ( Build 1998  )", 2},
      {{1, 4, 10, 2222, "A "}, "Windows98SE ( Build 2222 A  )", 2},
      {{1, 4, 90, 3000, ""}, "WindowsMe ( Build 3000  )", 3},
      {{2, 3, 51, 1057, ""}, "WindowsNT 3.51 ( Build 1057  )", 0x104},
      {{2, 4, 0, 1381, "Service Pack 6"}, "Windows4.0 ( Build 1381 Service Pack 6 )", 0x105},
      {{2, 5, 0, 2195, ""}, "Windows2000 ( Build 2195  )", 0x106},
      {{2, 5, 1, 2600, "Service Pack 3"}, "WindowsXP ( Build 2600 Service Pack 3 )", 0x107},
      // Later versions add no name and keep the code they had.
      {{2, 6, 1, 7601, "Service Pack 1"}, "Windows ( Build 7601 Service Pack 1 )", 77},
      {{1, 4, 50, 1, ""}, "Windows ( Build 1  )", 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // No named version has the code 77, so finding it afterwards shows that the function left the
    // code alone. It is set anew for each row.
    int code = 77;
    char text[512];
    DescribeWindowsVersion(c.version, &code, text, sizeof text);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(code, c.code);
  }
}

TEST(SystemReport, ProcessorSpeedIsHalfASecondOfTicksInMegahertz) {
  // One megahertz makes 500000 ticks in half a second, so 1046500000 / 500000 gives 2093. The last
  // value exceeds 32 bits and would be cut if the ticks were narrowed.
  EXPECT_EQ(ProcessorMhz(0), 0);
  EXPECT_EQ(ProcessorMhz(1046500000), 2093);  // 2093 MHz for 500 ms
  EXPECT_EQ(ProcessorMhz(999999), 1);         // cut toward zero
  EXPECT_EQ(ProcessorMhz(3000000000000ull), 6000000);
}

#if defined(__i386__) || defined(__x86_64__)
TEST(SystemReport, ProcessorIdentityIsReadOnX86) {
  const CpuIdentity cpu = ReadCpuIdentity();
  ASSERT_EQ(cpu.hasCpuid, 1);
  EXPECT_EQ(std::strlen(cpu.vendor), 12u);
  EXPECT_EQ(cpu.hasTimeStamp, 1);  // every x86-64 processor has one
  const std::uint64_t before = ReadTimeStamp();
  // The second stamp must be strictly later, so two equal readings also fail.
  EXPECT_LT(before, ReadTimeStamp());
}
#endif

TEST(Random, ClassicSeedingGivesTheSameSequenceForTheSameSeed) {
  SeedRandom(12345);
  std::uint32_t first[8];
  for (auto& value : first) value = NextRandom();
  SeedRandom(12345);
  for (const std::uint32_t value : first) EXPECT_EQ(NextRandom(), value);
  SeedRandom(12346);
  int same = 0;
  for (const std::uint32_t value : first) same += NextRandom() == value;
  // Values are compared position by position, and one chance match among the eight is tolerated.
  EXPECT_LT(same, 2);
}

}  // namespace
