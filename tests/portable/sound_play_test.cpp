// Sounds and music over a stand-in device whose buffers are byte arrays with a play cursor the
// test moves: what the device would play is read straight from the buffer, so gaps, repeats,
// lost memory and the voices' order show without any audio.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "log_fixture.h"
#include "lzs.h"
#include "lzs_encode.h"
#include "sound/music_play.h"
#include "sound/sound_levels.h"
#include "sound/sound_play.h"
#include "sound/sound_system.h"
#include "sound_files.h"
#include "tracked_memory_mark.h"

namespace {

struct FakeBuffer {
  PcmFormat format{};
  std::uint32_t flags = 0;
  std::shared_ptr<Bytes> memory;  // shared by duplicates
  bool playing = false, looping = false, lost = false, released = false;
  std::uint32_t cursor = 0;
  std::int32_t volume = 0, pan = 0;
  std::uint32_t frequency = 0;
  int restores = 0;
};

// The buffers made by the sounds and music under test, in order (addresses stay put as buffers
// are added); those of the set-up (the primary and the silent buffer) are kept apart.
std::deque<FakeBuffer> g_buffers;
std::deque<FakeBuffer> g_setUpBuffers;
std::deque<FakeBuffer>* g_made = &g_setUpBuffers;
int g_object;
int g_restoreFailures;      // restores that fail before one holds
std::uint32_t g_lockLimit;  // when not 0, a lock gives at most this many bytes, in one part

FakeBuffer* Fake(void* buffer) { return static_cast<FakeBuffer*>(buffer); }

// Losing a buffer's memory scrambles it, as the device would.
void Lose(FakeBuffer* buffer) {
  buffer->lost = true;
  buffer->playing = false;
  std::fill(buffer->memory->begin(), buffer->memory->end(), 0xEE);
}

const SoundOps kFakeOps = {
    []() -> void* { return &g_object; },
    [](void*) { return 0; },
    [](void*) { return 0; },
    [](void*) -> void* {
      FakeBuffer& b = g_setUpBuffers.emplace_back();
      b.memory = std::make_shared<Bytes>();
      return &b;
    },
    [](void*, SoundCaps* caps) { caps->flags = 0xF0F; },
    [](void*, const PcmFormat*) { return 0; },
    [](void*, const PcmFormat* format, std::uint32_t bytes, std::uint32_t flags) -> void* {
      FakeBuffer& b = g_made->emplace_back();
      b.format = *format;
      b.flags = flags;
      b.memory = std::make_shared<Bytes>(bytes, 0xEE);
      return &b;
    },
    [](void*, void* source) -> void* {
      FakeBuffer& b = g_buffers.emplace_back();
      b.format = Fake(source)->format;
      b.flags = Fake(source)->flags;
      b.memory = Fake(source)->memory;
      return &b;
    },
    [](void* buffer, std::uint32_t offset, std::uint32_t bytes, void** first,
       std::uint32_t* firstBytes, void** second, std::uint32_t* secondBytes) {
      FakeBuffer* b = Fake(buffer);
      if (b->lost) return kSoundBufferLost;
      const auto size = static_cast<std::uint32_t>(b->memory->size());
      if (offset >= size || bytes > size) return kSoundBufferFailed;
      *first = b->memory->data() + offset;
      *firstBytes = bytes <= size - offset ? bytes : size - offset;
      *second = bytes > *firstBytes ? b->memory->data() : nullptr;
      *secondBytes = bytes - *firstBytes;
      if (g_lockLimit != 0 && bytes > g_lockLimit) {
        *firstBytes = *firstBytes < g_lockLimit ? *firstBytes : g_lockLimit;
        *second = nullptr;
        *secondBytes = 0;
      }
      return kSoundBufferOk;
    },
    [](void*, void*, std::uint32_t, void*, std::uint32_t) {},
    [](void* buffer, int looping) {
      FakeBuffer* b = Fake(buffer);
      if (b->lost) return kSoundBufferLost;
      b->playing = true;
      b->looping = looping != 0;
      return kSoundBufferOk;
    },
    [](void* buffer) {
      if (Fake(buffer)) Fake(buffer)->playing = false;
    },
    [](void* buffer) { return Fake(buffer)->lost ? int{kSoundBufferLost} : Fake(buffer)->playing; },
    [](void* buffer) { return static_cast<std::int32_t>(Fake(buffer)->cursor); },
    [](void* buffer, std::uint32_t offset) {
      Fake(buffer)->cursor = offset;
      return 0;
    },
    [](void* buffer, std::int32_t level) { Fake(buffer)->volume = level; },
    [](void* buffer, std::int32_t level) { Fake(buffer)->pan = level; },
    [](void* buffer, std::uint32_t rate) { Fake(buffer)->frequency = rate; },
    [](void* buffer) {
      // Restoring fails while another application keeps the device.
      if (g_restoreFailures > 0) {
        --g_restoreFailures;
        return -1;
      }
      Fake(buffer)->lost = false;
      ++Fake(buffer)->restores;
      return 0;
    },
    [](void* object) {
      if (object != &g_object) Fake(object)->released = true;
    },
    []() { return kSoundDevicesListed; },
};

// Where two byte strings first differ (-1 when they are equal): large strings are compared
// this way rather than printed whole.
long FirstDifference(const Bytes& a, const Bytes& b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

// The device plays up to `bytes` bytes of the buffer from its cursor: a looping buffer wraps, any
// other stops at its end.
Bytes PlayDevice(void* buffer, std::uint32_t bytes) {
  FakeBuffer* b = Fake(buffer);
  Bytes heard;
  const auto size = static_cast<std::uint32_t>(b->memory->size());
  while (b->playing && heard.size() < bytes) {
    heard.push_back((*b->memory)[b->cursor]);
    if (++b->cursor == size) {
      b->cursor = 0;
      if (!b->looping) b->playing = false;
    }
  }
  return heard;
}

class SoundPlayTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    g_buffers.clear();
    g_setUpBuffers.clear();
    g_made = &g_setUpBuffers;
    g_restoreFailures = 0;
    g_lockLimit = 0;
    ASSERT_EQ(StartSoundSystem(&kFakeOps), 0);
    g_made = &g_buffers;
    ResetLogFile();
  }
  void TearDown() override {
    StopSoundSystem();
    SetSoundGlobalFocusBody(0);
    mark_.ExpectReturned();
    LogFileTest::TearDown();
  }
  int LoadSound(const Bytes& file) {
    return LoadSoundFromMemoryBody(file.data(), static_cast<int>(file.size()));
  }
  int LoadMusic(const Bytes& file) {
    return LoadMusicFromMemoryBody(file.data(), static_cast<int>(file.size()));
  }
  static SoundData* Sound(int handle) { return GetHandleRecord(&g_sound.sounds, handle); }
  static MusicData* Music(int handle) { return GetHandleRecord(&g_sound.music, handle); }

  TrackedMemoryMark mark_;
};

// Ascending 16-bit samples, each different from the ones near it.
std::vector<std::int16_t> Ramp(std::size_t count) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(i * 3 + 1);
  return samples;
}

TEST_F(SoundPlayTest, ASoundIsDecodedIntoAStaticBufferWithItsOwnFormat) {
  const std::vector<std::int16_t> samples = Ramp(1000);
  const int sound = LoadSound(PcmWave(samples, 2, 22050));
  ASSERT_NE(sound, -1);
  EXPECT_EQ(HandleType(sound), HANDLE_SOUND);
  ASSERT_EQ(g_buffers.size(), 1u);
  const FakeBuffer& buffer = g_buffers[0];
  EXPECT_EQ(buffer.format.channels, 2);
  EXPECT_EQ(buffer.format.samplesPerSecond, 22050u);
  EXPECT_EQ(buffer.format.bitsPerSample, 16);
  EXPECT_EQ(buffer.flags, kSoundBufferStatic);
  EXPECT_EQ(*buffer.memory, SampleBytes(samples));
  EXPECT_EQ(GetSoundStateBody(sound), 0);

  // With global focus asked for, the next buffers are made with it.
  SetSoundGlobalFocusBody(1);
  ASSERT_NE(LoadSound(PcmWave(samples, 1, 8000)), -1);
  EXPECT_EQ(g_buffers[1].flags, kSoundBufferStatic | kSoundBufferGlobalFocus);
  EXPECT_TRUE(ReadLogLines().empty());
}

// A sound kept in an LZS file, as the pictures are, plays from the file's unpacked bytes.
TEST_F(SoundPlayTest, ASoundPackedInAnLzsFileLoadsFromItsUnpackedBytes) {
  const std::vector<std::int16_t> samples = Ramp(300);
  const Bytes wave = PcmWave(samples, 1, 8000);
  std::vector<unsigned char> image;
  ASSERT_TRUE(PackLzs(wave.data(), wave.size(), &image));
  Bytes unpacked(static_cast<std::size_t>(DecodeLzs(image.data(), image.size(), nullptr)));
  ASSERT_EQ(DecodeLzs(image.data(), image.size(), unpacked.data()),
            static_cast<std::int64_t>(unpacked.size()));
  const int sound = LoadSound(unpacked);
  ASSERT_NE(sound, -1);
  EXPECT_EQ(*g_buffers[0].memory, SampleBytes(samples));
}

TEST_F(SoundPlayTest, PlaysOverlapOnDuplicatesUpToFourAndAFifthTakesTheOldest) {
  const int sound = LoadSound(PcmWave(Ramp(400), 1, 8000));
  ASSERT_NE(sound, -1);
  for (int play = 0; play < 4; ++play) {
    ASSERT_EQ(StartSoundBody(sound, 0), 0);
    PlayDevice(&g_buffers[play], 2 * (4 - play));  // each has played a little more than the next
  }
  ASSERT_EQ(g_buffers.size(), 4u);
  for (const FakeBuffer& b : g_buffers) {
    EXPECT_TRUE(b.playing);
    EXPECT_EQ(b.memory, g_buffers[0].memory);  // duplicates share the sound's memory
  }
  EXPECT_EQ(g_buffers[0].cursor, 8u);
  ASSERT_EQ(StartSoundBody(sound, 0), 0);
  EXPECT_EQ(g_buffers.size(), 4u);
  EXPECT_EQ(g_buffers[0].cursor, 0u) << "the first voice started over";
  EXPECT_EQ(g_buffers[1].cursor, 6u);

  // A voice that finished is taken before the oldest playing one.
  PlayDevice(&g_buffers[2], 800);
  EXPECT_FALSE(g_buffers[2].playing);
  ASSERT_EQ(StartSoundBody(sound, 1), 0);
  EXPECT_TRUE(g_buffers[2].playing);
  EXPECT_TRUE(g_buffers[2].looping);
  EXPECT_EQ(g_buffers[1].cursor, 6u);
  EXPECT_EQ(GetSoundStateBody(sound), 1);

  ASSERT_EQ(StopSoundBody(sound), 0);
  for (const FakeBuffer& b : g_buffers) EXPECT_FALSE(b.playing);
  EXPECT_EQ(GetSoundStateBody(sound), 0);
}

TEST_F(SoundPlayTest, VolumePanAndFrequencyReachEveryVoiceAndEveryLaterPlay) {
  const int sound = LoadSound(PcmWave(Ramp(400), 1, 8000));
  ASSERT_EQ(StartSoundBody(sound, 0), 0);
  ASSERT_EQ(StartSoundBody(sound, 0), 0);
  ASSERT_EQ(g_buffers.size(), 2u);
  EXPECT_EQ(SetSoundVolumeBody(sound, 128), 0);
  EXPECT_EQ(SetSoundPanBody(sound, -255), 0);
  EXPECT_EQ(SetSoundFrequencyBody(sound, 16000), 0);
  for (const FakeBuffer& b : g_buffers) {
    EXPECT_EQ(b.volume, VolumeToAttenuation(128));
    EXPECT_EQ(b.pan, -10000);  // the right side silent
    EXPECT_EQ(b.frequency, 16000u);
  }
  ASSERT_EQ(StartSoundBody(sound, 0), 0);
  EXPECT_EQ(g_buffers[2].volume, VolumeToAttenuation(128));
  EXPECT_EQ(g_buffers[2].frequency, 16000u);
  EXPECT_EQ(SetSoundFrequencyBody(sound, 0), 0);
  EXPECT_EQ(g_buffers[0].frequency, 0u);  // the buffer's own rate again

  const struct {
    int (*set)(int, int);
    int bad;
  } refused[] = {{SetSoundVolumeBody, -1},    {SetSoundVolumeBody, 256},
                 {SetSoundPanBody, -256},     {SetSoundPanBody, 256},
                 {SetSoundFrequencyBody, 99}, {SetSoundFrequencyBody, 100001},
                 {SetSoundFrequencyBody, -5}};
  for (const auto& r : refused) EXPECT_EQ(r.set(sound, r.bad), -1) << r.bad;
  EXPECT_EQ(g_buffers[0].volume, VolumeToAttenuation(128));
}

TEST(SoundLevelsTest, VolumeAndPanScaleTheAmplitudeAsTheirFractionsSay) {
  EXPECT_EQ(VolumeToAttenuation(255), 0);
  EXPECT_EQ(VolumeToAttenuation(0), -10000);
  EXPECT_EQ(VolumeToAttenuation(128), -599);  // 20 log10(128 / 255) dB
  EXPECT_EQ(VolumeToAttenuation(1), -4813);
  EXPECT_EQ(PanToAttenuation(0), 0);
  EXPECT_EQ(PanToAttenuation(128), 605);  // the left side at 127 / 255
  EXPECT_EQ(PanToAttenuation(-128), -605);
  EXPECT_EQ(PanToAttenuation(255), 10000);
  EXPECT_EQ(PanToAttenuation(-255), -10000);
}

TEST_F(SoundPlayTest, ALostBufferIsRestoredAndWrittenAgainBeforeItPlays) {
  const std::vector<std::int16_t> samples = Ramp(300);
  const int sound = LoadSound(PcmWave(samples, 1, 8000));
  Lose(&g_buffers[0]);
  ASSERT_EQ(StartSoundBody(sound, 0), 0);
  EXPECT_EQ(g_buffers[0].restores, 1);
  EXPECT_EQ(*g_buffers[0].memory, SampleBytes(samples));
  EXPECT_TRUE(g_buffers[0].playing);

  // A looping voice that loses its memory while it plays is brought back by the frame's look,
  // once the device lets it restore.
  ASSERT_EQ(StartSoundBody(sound, 1), 0);
  FakeBuffer& looping = g_buffers[1];
  ASSERT_TRUE(looping.playing && looping.looping);
  Lose(&looping);
  g_restoreFailures = 3;
  for (int frame = 0; frame < 3; ++frame) {
    RecoverLostSounds();
    EXPECT_FALSE(looping.playing);
  }
  RecoverLostSounds();
  EXPECT_EQ(looping.restores, 1);
  EXPECT_TRUE(looping.playing);
  EXPECT_TRUE(looping.looping);
  EXPECT_EQ(*looping.memory, SampleBytes(samples));
}

// The silent buffer loops for the whole run: lost, it is brought back by the frame's look like a
// looping sound.
TEST_F(SoundPlayTest, TheSilentBufferIsRestoredAndLoopsAgainAfterItsMemoryWasLost) {
  FakeBuffer& silent = *Fake(g_sound.silentBuffer);
  ASSERT_TRUE(silent.playing && silent.looping);
  Lose(&silent);
  g_restoreFailures = 1;
  RecoverSilentBuffer();
  EXPECT_FALSE(silent.playing);
  RecoverSilentBuffer();
  EXPECT_EQ(silent.restores, 1);
  EXPECT_TRUE(silent.playing && silent.looping);
  EXPECT_EQ(*silent.memory, Bytes(kSilentBufferBytes, 0));
}

// A lock that gives less than the whole sound is a failed write, not a sound with a tail of
// whatever the buffer held.
TEST_F(SoundPlayTest, ASoundTheLockCannotTakeWholeIsRefused) {
  g_lockLimit = 100;
  EXPECT_EQ(LoadSound(PcmWave(Ramp(300), 1, 8000)), -1);
  EXPECT_EQ(ReadLogLines(),
            std::vector<std::string>{"T:サウンドバッファへの書き込みに失敗しました"});
  EXPECT_TRUE(g_buffers[0].released);
  EXPECT_EQ(g_sound.sounds.header.count, 0);
}

TEST_F(SoundPlayTest, DeletingReleasesTheBuffersAndTheHandleIsRefusedAfterwards) {
  const int sound = LoadSound(PcmWave(Ramp(300), 1, 8000));
  const int other = LoadSound(PcmWave(Ramp(30), 1, 8000));
  ASSERT_EQ(StartSoundBody(sound, 0), 0);
  ASSERT_EQ(StartSoundBody(sound, 0), 0);
  EXPECT_EQ(g_sound.lastPlayedSound, sound);
  ASSERT_EQ(DeleteSoundBody(sound), 0);
  EXPECT_TRUE(g_buffers[0].released && g_buffers[2].released);
  EXPECT_FALSE(g_buffers[1].released);
  EXPECT_EQ(g_sound.lastPlayedSound, -1);
  EXPECT_EQ(StartSoundBody(sound, 0), -1);
  EXPECT_EQ(DeleteSoundBody(sound), -1);
  ASSERT_EQ(DeleteAllSoundsBody(), 0);
  EXPECT_TRUE(g_buffers[1].released);
  EXPECT_EQ(GetSoundStateBody(other), -1);
}

TEST_F(SoundPlayTest, EveryCallIsRefusedWithSoundOffOrForAnotherKindsHandle) {
  const int sound = LoadSound(PcmWave(Ramp(30), 1, 8000));
  const int music = LoadMusic(PcmWave(Ramp(30), 1, 8000));
  ASSERT_NE(sound, -1);
  ASSERT_NE(music, -1);
  // A music handle where a sound is asked for, and the other way round.
  EXPECT_EQ(StartSoundBody(music, 0), -1);
  EXPECT_EQ(SetSoundVolumeBody(music, 5), -1);
  EXPECT_EQ(StartMusicBody(sound, 0), -1);
  EXPECT_EQ(GetMusicPositionBody(sound), -1);
  const Bytes wave = PcmWave(Ramp(30), 1, 8000);
  StopSoundSystem();
  EXPECT_EQ(LoadSound(wave), -1);
  EXPECT_EQ(LoadMusic(wave), -1);
  EXPECT_EQ(StartSoundBody(sound, 0), -1);
  EXPECT_EQ(StartMusicBody(music, 0), -1);
  EXPECT_EQ(DeleteAllSoundsBody(), -1);
  EXPECT_EQ(DeleteAllMusicBody(), -1);
  EXPECT_EQ(LoadSoundFromMemoryBody(nullptr, 10), -1);
  EXPECT_EQ(LoadSoundFromFileBody(nullptr), -1);
}

// Music: the device plays the streaming buffer in steps of a frame's worth, and the per-frame
// update refills it between steps.
class MusicPlayTest : public SoundPlayTest {
 protected:
  // Plays `steps` steps of `stepBytes` bytes, the update running after each.
  Bytes Play(int music, int steps, std::uint32_t stepBytes) {
    Bytes heard;
    for (int i = 0; i < steps; ++i) {
      const Bytes part = PlayDevice(Music(music)->buffer, stepBytes);
      heard.insert(heard.end(), part.begin(), part.end());
      UpdateMusic();
    }
    return heard;
  }
  // Plays `total` bytes in steps of at most `stepBytes`, the update running after each.
  Bytes PlayBytes(int music, std::size_t total, std::uint32_t stepBytes) {
    Bytes heard;
    while (heard.size() < total) {
      const std::size_t left = total - heard.size();
      const Bytes part =
          Play(music, 1, left < stepBytes ? static_cast<std::uint32_t>(left) : stepBytes);
      if (part.empty()) break;
      heard.insert(heard.end(), part.begin(), part.end());
    }
    return heard;
  }
  static Bytes Repeat(const Bytes& bytes, std::size_t length) {
    Bytes out;
    while (out.size() < length) out.insert(out.end(), bytes.begin(), bytes.end());
    out.resize(length);
    return out;
  }
};

// 3 s of 8000 Hz mono: the 2-second buffer holds two thirds of it.
constexpr std::uint32_t kRate = 8000;
const std::vector<std::int16_t> kLong = Ramp(3 * kRate);

TEST_F(MusicPlayTest, PlayedOnceEveryByteIsHeardOnceThenSilenceAndTheMusicStops) {
  const int music = LoadMusic(PcmWave(kLong, 1, kRate));
  ASSERT_NE(music, -1);
  EXPECT_EQ(HandleType(music), HANDLE_MUSIC);
  const FakeBuffer& buffer = g_buffers[0];
  EXPECT_EQ(buffer.memory->size(), 2u * kRate * 2);
  EXPECT_EQ(buffer.flags, 0u);
  ASSERT_EQ(StartMusicBody(music, 0), 0);
  EXPECT_TRUE(buffer.looping) << "the streaming buffer itself always loops";
  EXPECT_EQ(GetMusicStateBody(music), 1);
  const Bytes data = SampleBytes(kLong);
  // Steps of 17 ms of sound, the keeper thread's cadence, for a little over the music's length.
  const Bytes heard = Play(music, 200, 272);
  ASSERT_GE(heard.size(), data.size());
  EXPECT_EQ(FirstDifference(Bytes(heard.begin(), heard.begin() + data.size()), data), -1);
  for (std::size_t i = data.size(); i < heard.size(); ++i) ASSERT_EQ(heard[i], 0) << i;
  EXPECT_LT(heard.size(), data.size() + 2 * 272) << "stopped soon after the end";
  EXPECT_EQ(GetMusicStateBody(music), 0);
  EXPECT_FALSE(buffer.playing);
  EXPECT_EQ(GetMusicPositionBody(music), 0) << "a music that ended starts again at its start";
}

TEST_F(MusicPlayTest, LoopedMusicStartsOverWithoutAGapWhereverTheRingStands) {
  const int music = LoadMusic(PcmWave(kLong, 1, kRate));
  ASSERT_EQ(StartMusicBody(music, 1), 0);
  const Bytes data = SampleBytes(kLong);
  // Uneven steps, so that the loop's start meets the buffer's wrap at different places.
  Bytes heard;
  for (std::uint32_t step : {1000u, 333u, 5001u, 17u, 4000u}) {
    const Bytes part = Play(music, 20, step);
    heard.insert(heard.end(), part.begin(), part.end());
  }
  ASSERT_GT(heard.size(), 2 * data.size());
  EXPECT_EQ(FirstDifference(heard, Repeat(data, heard.size())), -1);
  EXPECT_EQ(GetMusicStateBody(music), 1);
  EXPECT_EQ(Music(music)->ring.starved, 0u);
  const int expected = static_cast<int>((heard.size() / 2) % kLong.size() * 1000 / kRate);
  EXPECT_EQ(GetMusicPositionBody(music), expected);
}

TEST_F(MusicPlayTest, PauseKeepsThePlaceSeekMovesItAndStopGoesBackToTheStart) {
  const int music = LoadMusic(PcmWave(kLong, 1, kRate));
  const Bytes data = SampleBytes(kLong);
  ASSERT_EQ(StartMusicBody(music, 0), 0);
  Bytes heard = Play(music, 10, 800);  // 0.5 s
  ASSERT_EQ(PauseMusicBody(music), 0);
  EXPECT_EQ(GetMusicStateBody(music), 0);
  EXPECT_EQ(GetMusicPositionBody(music), 500);
  EXPECT_TRUE(Play(music, 3, 800).empty()) << "nothing plays while paused";
  ASSERT_EQ(StartMusicBody(music, 0), 0);
  const Bytes more = Play(music, 10, 800);
  heard.insert(heard.end(), more.begin(), more.end());
  EXPECT_EQ(FirstDifference(heard, Bytes(data.begin(), data.begin() + heard.size())), -1);

  // A seek while playing goes on from the new place.
  ASSERT_EQ(SeekMusicBody(music, 2500), 0);
  EXPECT_EQ(GetMusicStateBody(music), 1);
  EXPECT_EQ(GetMusicPositionBody(music), 2500);
  const Bytes fromSeek = Play(music, 5, 800);
  const std::size_t at = 2500 * kRate / 1000 * 2;
  EXPECT_EQ(
      FirstDifference(fromSeek, Bytes(data.begin() + at, data.begin() + at + fromSeek.size())), -1);
  // A seek past the end goes to the end.
  ASSERT_EQ(EndMusicPlayBody(music), 0);
  EXPECT_EQ(GetMusicPositionBody(music), 0);
  ASSERT_EQ(SeekMusicBody(music, 99999), 0);
  EXPECT_EQ(GetMusicPositionBody(music), 3000);
  EXPECT_EQ(SeekMusicBody(music, -1), -1);
  // A stopped music that was sought starts from there.
  ASSERT_EQ(SeekMusicBody(music, 1000), 0);
  ASSERT_EQ(StartMusicBody(music, 0), 0);
  const Bytes afterStop = Play(music, 1, 100);
  EXPECT_EQ(afterStop, Bytes(data.begin() + 2 * kRate, data.begin() + 2 * kRate + 100));
}

TEST_F(MusicPlayTest, OneMusicPlaysAtATimeAndALostBufferPlaysOnFromItsPlace) {
  const int first = LoadMusic(PcmWave(kLong, 1, kRate));
  const int second = LoadMusic(PcmWave(kLong, 1, kRate));
  ASSERT_EQ(StartMusicBody(first, 1), 0);
  Play(first, 4, 1000);
  ASSERT_EQ(StartMusicBody(second, 1), 0);
  EXPECT_EQ(GetMusicStateBody(first), 0);
  EXPECT_EQ(GetMusicStateBody(second), 1);
  EXPECT_EQ(GetMusicPositionBody(first), 0);
  EXPECT_EQ(SetMusicVolumeBody(second, 64), 0);
  EXPECT_EQ(g_buffers[1].volume, VolumeToAttenuation(64));
  EXPECT_EQ(SetMusicVolumeBody(second, 256), -1);

  const Bytes data = SampleBytes(kLong);
  Bytes heard = Play(second, 7, 1000);
  Lose(&g_buffers[1]);
  g_restoreFailures = 2;  // the device is kept by another application for two frames
  for (int frame = 0; frame < 2; ++frame) {
    UpdateMusic();
    EXPECT_FALSE(g_buffers[1].playing);
    EXPECT_EQ(GetMusicStateBody(second), 1);
  }
  UpdateMusic();
  EXPECT_EQ(g_buffers[1].restores, 1);
  EXPECT_TRUE(g_buffers[1].playing);
  const Bytes more = Play(second, 60, 1000);
  heard.insert(heard.end(), more.begin(), more.end());
  EXPECT_EQ(FirstDifference(heard, Repeat(data, heard.size())), -1);

  // Shut-down stops the music first, then deletes everything.
  EXPECT_EQ(DeleteMusicBody(first), 0);
  EXPECT_TRUE(g_buffers[0].released);
  EXPECT_EQ(DeleteAllMusicBody(), 0);
  EXPECT_TRUE(g_buffers[1].released);
  EXPECT_EQ(g_sound.playingMusic, -1);
}

// The loop flag changed while the music plays: looped no more, it ends at the end of the pass
// it plays though the ring holds the next one already; looped again after its end was written,
// it goes on into the next pass without a gap.
TEST_F(MusicPlayTest, TheLoopFlagChangedWhilePlayingTakesEffectAtTheEndOfThePass) {
  const Bytes data = SampleBytes(kLong);
  const int music = LoadMusic(PcmWave(kLong, 1, kRate));
  ASSERT_EQ(StartMusicBody(music, 1), 0);
  Bytes heard = Play(music, 25, 1000);  // 1.56 s played, 3.56 s written: into the second pass
  ASSERT_EQ(StartMusicBody(music, 0), 0);
  Bytes rest = Play(music, 40, 1000);
  heard.insert(heard.end(), rest.begin(), rest.end());
  ASSERT_GE(heard.size(), data.size());
  EXPECT_EQ(FirstDifference(Bytes(heard.begin(), heard.begin() + data.size()), data), -1);
  EXPECT_LT(heard.size(), data.size() + 1000) << "played on into the next pass";
  EXPECT_EQ(GetMusicStateBody(music), 0);

  ASSERT_EQ(StartMusicBody(music, 0), 0);
  heard = Play(music, 25, 1000);  // its end is written: 1.56 s + 2 s is past 3 s
  ASSERT_NE(Music(music)->ring.dataEnd, kMusicNoEnd);
  ASSERT_EQ(StartMusicBody(music, 1), 0);
  rest = Play(music, 60, 1000);
  heard.insert(heard.end(), rest.begin(), rest.end());
  EXPECT_EQ(FirstDifference(heard, Repeat(data, heard.size())), -1);
  EXPECT_EQ(GetMusicStateBody(music), 1);
  EXPECT_EQ(GetMusicPositionBody(music),
            static_cast<int>((heard.size() / 2) % kLong.size() * 1000 / kRate));
}

// The same, with the flag changed only a little before the pass's end, closer than the device
// moves between two updates: what the ring already held past the end is written again at once.
TEST_F(MusicPlayTest, TheLoopFlagChangedJustBeforeThePassEndsHoldsFromThatEnd) {
  const Bytes data = SampleBytes(kLong);
  for (std::uint32_t before : {2u, 16u, 270u, 998u}) {
    SCOPED_TRACE(before);
    const int music = LoadMusic(PcmWave(kLong, 1, kRate));
    // Looped no more: the pass ends, then silence.
    ASSERT_EQ(StartMusicBody(music, 1), 0);
    Bytes heard = PlayBytes(music, data.size() - before, 1000);
    ASSERT_EQ(StartMusicBody(music, 0), 0);
    Bytes rest = Play(music, 1, 1000);
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_EQ(FirstDifference(Bytes(heard.begin(), heard.begin() + data.size()), data), -1);
    EXPECT_EQ(FirstDifference(Bytes(heard.begin() + data.size(), heard.end()),
                              Bytes(heard.size() - data.size(), 0)),
              -1)
        << "the next pass heard after the end";
    // Looped again: the next pass follows the end at once, with no silence between.
    ASSERT_EQ(EndMusicPlayBody(music), 0);
    ASSERT_EQ(StartMusicBody(music, 0), 0);
    heard = PlayBytes(music, data.size() - before, 1000);
    ASSERT_NE(Music(music)->ring.dataEnd, kMusicNoEnd);
    ASSERT_EQ(StartMusicBody(music, 1), 0);
    rest = Play(music, 1, 1000);
    heard.insert(heard.end(), rest.begin(), rest.end());
    EXPECT_EQ(FirstDifference(heard, Repeat(data, heard.size())), -1) << "a gap at the loop";
    ASSERT_EQ(DeleteMusicBody(music), 0);
  }
}

// A music paused while its buffer's memory is lost goes on from where it paused when it is
// started again, the buffer restored and written anew.
TEST_F(MusicPlayTest, APausedMusicWhoseBufferWasLostGoesOnFromWhereItPaused) {
  const Bytes data = SampleBytes(kLong);
  const int music = LoadMusic(PcmWave(kLong, 1, kRate));
  ASSERT_EQ(StartMusicBody(music, 0), 0);
  Play(music, 10, 800);  // 0.5 s
  ASSERT_EQ(PauseMusicBody(music), 0);
  Lose(&g_buffers[0]);
  UpdateMusic();
  EXPECT_EQ(GetMusicPositionBody(music), 500);
  ASSERT_EQ(StartMusicBody(music, 0), 0);
  EXPECT_EQ(GetMusicStateBody(music), 1);
  EXPECT_EQ(GetMusicPositionBody(music), 500);
  const Bytes heard = Play(music, 10, 800);
  EXPECT_EQ(FirstDifference(heard, Bytes(data.begin() + 8000, data.begin() + 8000 + heard.size())),
            -1);
}

// A lock that gives fewer bytes than asked, and not whole frames: the refill writes the whole
// frames it was given and the rest next time, so the stream stays in step.
TEST_F(MusicPlayTest, ARefillTheLockCutsShortKeepsTheStreamInStep) {
  const Bytes data = SampleBytes(kLong);
  const int music = LoadMusic(PcmWave(kLong, 1, kRate));
  ASSERT_EQ(StartMusicBody(music, 1), 0);
  Bytes heard = Play(music, 5, 1000);
  g_lockLimit = 501;
  const Bytes cut = Play(music, 3, 1000);
  g_lockLimit = 0;
  heard.insert(heard.end(), cut.begin(), cut.end());
  const Bytes rest = Play(music, 60, 1000);
  heard.insert(heard.end(), rest.begin(), rest.end());
  EXPECT_EQ(Music(music)->ring.written % 2, 0u);
  EXPECT_EQ(FirstDifference(heard, Repeat(data, heard.size())), -1);
}

TEST_F(MusicPlayTest, OggVorbisMusicStreamsTheSameSamplesAsItsDecoderGives) {
  const std::vector<std::int16_t> tone = Tone(441, 22050, 2, 3 * 22050, 9000, 661.5);
  const Bytes file = OggVorbis(tone, 2, 22050);
  SoundDecoder decoder{};
  ASSERT_EQ(OpenSoundDecoderFor(nullptr, file.data(), static_cast<std::int32_t>(file.size()), 1,
                                &decoder),
            0);
  Bytes decoded(decoder.frameCount * 4);
  ASSERT_EQ(ReadSoundFrames(&decoder, decoded.data(), decoder.frameCount),
            static_cast<std::int32_t>(decoder.frameCount));
  CloseSoundDecoder(&decoder);

  const int music = LoadMusic(file);
  ASSERT_NE(music, -1);
  ASSERT_EQ(StartMusicBody(music, 0), 0);
  const Bytes heard = Play(music, 300, 1500);
  ASSERT_GE(heard.size(), decoded.size());
  EXPECT_EQ(FirstDifference(Bytes(heard.begin(), heard.begin() + decoded.size()), decoded), -1);
  EXPECT_EQ(GetMusicStateBody(music), 0);
}

}  // namespace
