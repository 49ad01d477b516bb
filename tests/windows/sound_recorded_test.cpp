// Sounds and music played through DirectSound and heard: the test launcher records what the
// silent audio device mixed (PELTO_RECORD), and each check measures the recording: a tone's
// frequency and level, the balance of a pan, a loop that goes on past its sound's length, the
// silence after a stop, and streamed music that follows its file with no gap or repeat. Run by
// the ctest entry sound_recorded; elsewhere these tests skip.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "recording.h"
#include "sound/music_play.h"
#include "sound/sound.h"
#include "sound/sound_play.h"
#include "sound/sound_system.h"
#include "sound_files.h"
#include "tracked_memory_mark.h"

namespace {

class RecordedSound : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    if (Recording::FileName().empty()) GTEST_SKIP() << "runs with PELTO_RECORD set";
    CoInitialize(nullptr);
    ASSERT_EQ(InitSound(), 0);
  }
  void TearDown() override {
    if (!Recording::FileName().empty()) {
      EndSound();
      CoUninitialize();
      mark_.ExpectReturned();
    }
    LogFileTest::TearDown();
  }
  // Runs the per-frame update at the keeper thread's cadence for a while.
  static void Frames(int milliseconds) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(milliseconds);
    while (static_cast<int>(end - GetTickCount()) > 0) {
      UpdateSound();
      Sleep(17);
    }
  }
  static int Load(const Bytes& file) {
    return LoadSoundFromMemoryBody(file.data(), static_cast<int>(file.size()));
  }
  // Plays a sound, lets it sound out and gives what was recorded meanwhile.
  static StereoSamples Hear(int sound, int milliseconds) {
    const std::int64_t mark = Recording::Mark();
    EXPECT_EQ(StartSoundBody(sound, 0), 0);
    Frames(milliseconds + 400);
    return Recording::Since(mark);
  }

  TrackedMemoryMark mark_;
};

constexpr double kAmplitude = 16000;
const double kFullRms = kAmplitude / std::numbers::sqrt2;

TEST_F(RecordedSound, AToneIsHeardAtItsFrequencyForItsLengthAndItsVolumeScalesItsLevel) {
  const int sound = Load(PcmWave(Tone(1000, 44100, 1, 44100 * 6 / 10, kAmplitude), 1, 44100));
  ASSERT_NE(sound, -1);
  const StereoSamples full = Hear(sound, 600);
  const Span heard = LoudSpan(full);
  EXPECT_NEAR(heard.Seconds(), 0.6, 0.03);
  const std::size_t from = heard.begin + 2205, to = heard.end - 2205;
  EXPECT_NEAR(ZeroCrossingFrequency(full.left, from, to), 1000, 5);
  EXPECT_NEAR(ZeroCrossingFrequency(full.right, from, to), 1000, 5);
  const double level = MedianRms(full.left, from, to);
  EXPECT_NEAR(level / kFullRms, 1.0, 0.05) << level;
  EXPECT_NEAR(MedianRms(full.right, from, to) / level, 1.0, 0.02);

  // Volume 128 of 255 halves the amplitude; 0 is silence.
  ASSERT_EQ(SetSoundVolumeBody(sound, 128), 0);
  const StereoSamples half = Hear(sound, 600);
  const Span halfHeard = LoudSpan(half);
  EXPECT_NEAR(MedianRms(half.left, halfHeard.begin + 2205, halfHeard.end - 2205) / level,
              128 / 255.0, 0.03);
  ASSERT_EQ(SetSoundVolumeBody(sound, 0), 0);
  const StereoSamples none = Hear(sound, 600);
  EXPECT_LT(Rms(none.left, 0, none.Frames()), 5);

  // A frequency of half the sound's own rate plays it an octave down, for twice as long.
  ASSERT_EQ(SetSoundVolumeBody(sound, 255), 0);
  ASSERT_EQ(SetSoundFrequencyBody(sound, 22050), 0);
  const StereoSamples slow = Hear(sound, 1200);
  const Span slowHeard = LoudSpan(slow);
  EXPECT_NEAR(slowHeard.Seconds(), 1.2, 0.05);
  EXPECT_NEAR(ZeroCrossingFrequency(slow.left, slowHeard.begin + 2205, slowHeard.end - 2205), 500,
              5);
}

TEST_F(RecordedSound, PanMovesTheSoundToOneSideByItsFraction) {
  const int sound = Load(PcmWave(Tone(700, 44100, 1, 44100 / 2, kAmplitude), 1, 44100));
  const struct {
    int pan;
    double leftShare, rightShare;  // of the centred level
  } cases[] = {{128, 127 / 255.0, 1.0}, {-200, 1.0, 55 / 255.0}, {-255, 1.0, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pan);
    ASSERT_EQ(SetSoundPanBody(sound, c.pan), 0);
    const StereoSamples s = Hear(sound, 500);
    const Span heard = LoudSpan(s);
    ASSERT_GT(heard.Seconds(), 0.4);
    const std::size_t from = heard.begin + 2205, to = heard.end - 2205;
    EXPECT_NEAR(MedianRms(s.left, from, to) / kFullRms, c.leftShare, 0.04);
    EXPECT_NEAR(MedianRms(s.right, from, to) / kFullRms, c.rightShare, 0.04);
  }
}

TEST_F(RecordedSound, ALoopGoesOnPastItsSoundsLengthUntilStopBringsSilence) {
  // A quarter of a second of tone, looped for well over a second.
  const int sound = Load(PcmWave(Tone(441, 44100, 2, 44100 / 4, kAmplitude), 2, 44100));
  const std::int64_t mark = Recording::Mark();
  ASSERT_EQ(StartSoundBody(sound, 1), 0);
  Frames(1500);
  EXPECT_EQ(GetSoundStateBody(sound), 1);
  ASSERT_EQ(StopSoundBody(sound), 0);
  EXPECT_EQ(GetSoundStateBody(sound), 0);
  Frames(600);
  const StereoSamples s = Recording::Since(mark);
  const Span heard = LoudSpan(s);
  EXPECT_NEAR(heard.Seconds(), 1.5, 0.15);
  // A moment of silence from the pipeline below the library takes a window or two at most.
  EXPECT_LE(LongestQuietRun(s, heard), 2) << "the loop has a gap";
  // A whole-period tone loops with its phase intact: the frequency holds across the joins.
  EXPECT_NEAR(ZeroCrossingFrequency(s.left, heard.begin + 2205, heard.end - 2205), 441, 3);
  EXPECT_LT(Rms(s.left, heard.end + 4410, s.Frames()), 5) << "silence after the stop";
}

TEST_F(RecordedSound, FourPlaysOfOneSoundOverlapAndAddUp) {
  const int sound = Load(PcmWave(Tone(500, 44100, 1, 44100, 4000), 1, 44100));
  const std::int64_t mark = Recording::Mark();
  for (int i = 0; i < 4; ++i) ASSERT_EQ(StartSoundBody(sound, 0), 0);
  Frames(1400);
  const StereoSamples s = Recording::Since(mark);
  const Span heard = LoudSpan(s);
  // Started within a frame of each other, their waves nearly line up: about four times one.
  EXPECT_GT(MedianRms(s.left, heard.begin + 4410, heard.end - 4410),
            3 * 4000 / std::numbers::sqrt2);
}

// Three tones sweeping at different rates, one of them down: no stretch of the sum looks like
// any other nearby or later, so a repeated, skipped or missing piece of the stream shows
// wherever it happens.
std::vector<std::int16_t> Sweeps(double seconds, int channels) {
  const auto frames = static_cast<std::size_t>(seconds * 44100);
  const struct { double from, to; } tones[] = {{300, 900}, {470, 620}, {1130, 1010}};
  std::vector<std::int16_t> samples;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = double(i) / 44100;
    double sum = 0;
    for (const auto& tone : tones)
      sum += std::sin(2 * std::numbers::pi *
                      (tone.from * t + (tone.to - tone.from) * t * t / (2 * seconds)));
    for (int c = 0; c < channels; ++c)
      samples.push_back(static_cast<std::int16_t>(std::lround(6000 * sum)));
  }
  return samples;
}

std::vector<std::int16_t> Channel(const std::vector<std::int16_t>& samples, int channels,
                                  int channel) {
  std::vector<std::int16_t> out;
  for (std::size_t i = channel; i < samples.size(); i += channels) out.push_back(samples[i]);
  return out;
}

// Music longer than its 2-second buffer, streamed while the update runs every 17 ms: the
// recording follows the file from start to end with the phase unbroken.
TEST_F(RecordedSound, StreamedMusicFollowsItsFileWithNoGapOrRepeat) {
  const std::vector<std::int16_t> sweeps = Sweeps(6, 2);
  const struct {
    const char* name;
    Bytes file;
    double least;
  } cases[] = {{"WAV", PcmWave(sweeps, 2, 44100), 0.95},
               {"Ogg Vorbis", OggVorbis(sweeps, 2, 44100), 0.9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int music = LoadMusicFromMemoryBody(c.file.data(), static_cast<int>(c.file.size()));
    ASSERT_NE(music, -1);
    const std::int64_t mark = Recording::Mark();
    ASSERT_EQ(StartMusicBody(music, 0), 0);
    Frames(3000);
    const int halfway = GetMusicPositionBody(music);
    EXPECT_NEAR(halfway, 3000, 300);
    Frames(3600);
    EXPECT_EQ(GetMusicStateBody(music), 0) << "the music ended by itself";
    const StereoSamples s = Recording::Since(mark);
    const Span heard = LoudSpan(s);
    EXPECT_GE(heard.Seconds(), 6.0 - 0.02);
    std::string why;
    int underruns = 0;
    const std::vector<std::int16_t> reference = Channel(sweeps, 2, 0);
    EXPECT_EQ(FollowReference(s.left, heard.begin, reference, c.least, &underruns, &why),
              reference.size())
        << why;
    // A stream that is mostly silence would pass the blocks it skips; a few are the pipeline's.
    EXPECT_LT(underruns, static_cast<int>(reference.size() / 1024 / 4));
    // Each late turn of the pipeline under the library adds its silence to the length. On a
    // loaded machine it comes in bursts; the blocks between must still follow the reference.
    if (underruns > 0)
      std::printf("%s: %d blocks with silence from the pipeline\n", c.name, underruns);
    EXPECT_EQ(DeleteMusicBody(music), 0);
  }
}

}  // namespace
