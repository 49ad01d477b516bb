/*
 * Checks two uses of a device's capability record: choosing the primary buffer's format from it,
 * and writing it to the log as readable lines. The format cases compare returned fields, while the
 * report cases write through the real log and read the lines back, so wording, spacing and
 * indentation all count.
 */
#include "sound/sound_caps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log.h"
#include "log_fixture.h"

namespace {

using Lines = std::vector<std::string>;

TEST(SoundPrimaryFormat, FollowsTheDeviceCapabilities) {
  constexpr std::uint32_t kStereo16 = kSoundCapsPrimaryStereo | kSoundCapsPrimary16Bit;
  // The expected values run tag, channels, rate, bytes per second, block size, bits. Block size is
  // channels times bits / 8, and bytes per second is rate times block size: 44099 * 4 = 176396.
  // Rates above 44100 are cut to 44100, and 44099 and 44100 test both sides of that limit.
  const struct {
    std::uint32_t flags, maxRate;
    PcmFormat expected;
  } cases[] = {
      {kStereo16, 22050, {kWaveFormatPcm, 2, 22050, 88200, 4, 16}},
      {kStereo16, 48000, {kWaveFormatPcm, 2, 44100, 176400, 4, 16}},
      {kStereo16, 44100, {kWaveFormatPcm, 2, 44100, 176400, 4, 16}},
      {kStereo16, 44099, {kWaveFormatPcm, 2, 44099, 176396, 4, 16}},
      // Without the 16-bit and the stereo flags: 8-bit mono, whatever else the device can do.
      {kSoundCapsPrimaryMono | kSoundCapsPrimary8Bit | kSoundCapsSecondary16Bit |
           kSoundCapsSecondaryStereo,
       22050,
       {kWaveFormatPcm, 1, 22050, 22050, 1, 8}},
      {kSoundCapsPrimary16Bit, 11025, {kWaveFormatPcm, 1, 11025, 22050, 2, 16}},
      {kSoundCapsPrimaryStereo, 96000, {kWaveFormatPcm, 2, 44100, 88200, 2, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " rate " << c.maxRate);
    SoundCaps caps{};
    caps.flags = c.flags;
    caps.minSecondarySampleRate = 100;
    // The rate comes from the secondary buffers' maximum, although the format is for the primary
    // buffer.
    caps.maxSecondarySampleRate = c.maxRate;
    const PcmFormat format = PrimaryFormatFromCaps(caps);
    EXPECT_EQ(format.formatTag, c.expected.formatTag);
    EXPECT_EQ(format.channels, c.expected.channels);
    EXPECT_EQ(format.samplesPerSecond, c.expected.samplesPerSecond);
    EXPECT_EQ(format.bytesPerSecond, c.expected.bytesPerSecond);
    EXPECT_EQ(format.blockAlign, c.expected.blockAlign);
    EXPECT_EQ(format.bitsPerSample, c.expected.bitsPerSample);
  }
}

using SoundReportTest = LogFileTest;

// Rates are divided by 1000 and memory by 1024, so 100 prints as 0.10KHz and 1536 as 1.50KB. The
// two reports use opposite flags, so each of the eight entries is seen once as OK and once as NO,
// and a swapped label cannot go unnoticed.
TEST_F(SoundReportTest, CapsLinesGiveRatesInKilohertzMemoryInKilobytesAndEachFlag) {
  SoundCaps caps{};
  caps.minSecondarySampleRate = 100;
  caps.maxSecondarySampleRate = 200000;
  caps.totalHardwareMemory = 1048576;
  caps.freeHardwareMemory = 131072;
  caps.flags = kSoundCapsPrimary16Bit | kSoundCapsPrimaryStereo | kSoundCapsSecondary8Bit |
               kSoundCapsSecondaryMono;
  WriteSoundCapsLines(caps);
  // Clears the total memory and the old flags, which is why the second report shows 0.00KB in
  // total.
  caps = SoundCaps{};
  caps.minSecondarySampleRate = 22050;
  caps.maxSecondarySampleRate = 22050;
  caps.freeHardwareMemory = 1536;
  caps.flags = kSoundCapsPrimary8Bit | kSoundCapsPrimaryMono | kSoundCapsSecondary16Bit |
               kSoundCapsSecondaryStereo;
  // Puts one tab after the "T:" of each line in the second report.
  LogIndent();
  WriteSoundCapsLines(caps);
  EXPECT_EQ(ReadLogLines(),
            (Lines{
                "T:最大サンプリングレート:200.00KHz 最小サンプリングレート:0.10KHz "
                "総サウンドメモリ領域:1024.00KB 空きサウンドメモリ領域:128.00KB ",
                "T:利用可能サンプリング精度",
                "T: プライマリ １６bit = OK  ８bit = NO  セカンダリ １６bit = NO  ８bit = OK ",
                "T:利用可能チャンネル",
                "T: プライマリ MONO = NO  STEREO = OK  セカンダリ MONO = OK  STEREO = NO ",
                "T:\t最大サンプリングレート:22.05KHz 最小サンプリングレート:22.05KHz "
                "総サウンドメモリ領域:0.00KB 空きサウンドメモリ領域:1.50KB ",
                "T:\t利用可能サンプリング精度",
                "T:\t プライマリ １６bit = NO  ８bit = OK  セカンダリ １６bit = OK  ８bit = NO ",
                "T:\t利用可能チャンネル",
                "T:\t プライマリ MONO = OK  STEREO = NO  セカンダリ MONO = NO  STEREO = OK ",
            }));
}

// The module name is padded on the left to 15 characters: "winepulse.drv" has 13 and gets two
// spaces. An empty or null name becomes 15 spaces, a longer one is written whole, and a null
// description prints as nothing.
TEST_F(SoundReportTest, EachDeviceHasALineWithItsModuleNameRightAligned) {
  WriteSoundDeviceLine("", "Primary Sound Driver");
  WriteSoundDeviceLine("winepulse.drv", "Speakers");
  WriteSoundDeviceLine(nullptr, nullptr);
  WriteSoundDeviceLine("a-module-name-longer-than-15", "x");
  EXPECT_EQ(ReadLogLines(), (Lines{
                                "T:モジュール名:                 ドライバ記述:Primary Sound Driver ",
                                "T:モジュール名:  winepulse.drv  ドライバ記述:Speakers ",
                                "T:モジュール名:                 ドライバ記述: ",
                                "T:モジュール名:a-module-name-longer-than-15  ドライバ記述:x ",
                            }));
}

}  // namespace
