// DirectSound set-up and tear-down on the machine's output device. Under the test launcher that
// is a silent PulseAudio sink; the run with PELTO_NO_AUDIO=1 has no device at all, and only
// SoundWithoutDevice runs there.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "log.h"
#include "log_fixture.h"
#include "sound/music_play.h"
#include "sound/sound.h"
#include "sound/sound_play.h"
#include "sound/sound_system.h"
#include "sound_files.h"

namespace {

using Lines = std::vector<std::string>;

bool NoAudioDevice() {
  const char* value = std::getenv("PELTO_NO_AUDIO");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

class SoundTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    CoInitialize(nullptr);
  }
  void TearDown() override {
    EndSound();
    CoUninitialize();
    LogFileTest::TearDown();
  }
};

class SoundDeviceTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    if (NoAudioDevice()) GTEST_SKIP() << "runs with an audio device";
  }
  IDirectSound* Object() const { return static_cast<IDirectSound*>(g_sound.object); }
  IDirectSoundBuffer* Primary() const {
    return static_cast<IDirectSoundBuffer*>(g_sound.primaryBuffer);
  }
  IDirectSoundBuffer* Silent() const {
    return static_cast<IDirectSoundBuffer*>(g_sound.silentBuffer);
  }
};

TEST_F(SoundDeviceTest, InitSoundLogsEachStepAndGivesThePrimaryBufferTheFormatOfTheCaps) {
  ASSERT_EQ(InitSound(), 0);
  ASSERT_NE(Object(), nullptr);
  ASSERT_NE(Primary(), nullptr);

  const Lines lines = ReadLogLines();
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4),
            (Lines{"T:DirectSound の初期化を行います",
                   "T:DirectSound インターフェースの取得を行います....  成功",
                   "T:引き続きインターフェースの初期化処理...  成功",
                   "T:\tDirectSound デバイスを列挙します"}));
  // Then a line for each device (Wine lists at least the primary driver), the capabilities
  // one level up, and the closing line back at the left.
  std::size_t at = 4;
  while (at < lines.size() && lines[at].starts_with("T:\t\tモジュール名:")) ++at;
  EXPECT_GT(at, 4u) << "no device line";
  ASSERT_EQ(lines.size(), at + 6) << lines.back();
  DSCAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(Object()->GetCaps(&caps), DS_OK);
  char rates[200];
  std::snprintf(rates, sizeof rates, "T:\t最大サンプリングレート:%.2fKHz 最小サンプリングレート:%.2fKHz ",
                caps.dwMaxSecondarySampleRate / 1000.0, caps.dwMinSecondarySampleRate / 1000.0);
  EXPECT_TRUE(lines[at].starts_with(rates)) << lines[at];
  EXPECT_EQ(lines[at + 1], "T:\t利用可能サンプリング精度");
  EXPECT_TRUE(lines[at + 2].starts_with("T:\t プライマリ １６bit = ")) << lines[at + 2];
  EXPECT_EQ(lines[at + 3], "T:\t利用可能チャンネル");
  EXPECT_TRUE(lines[at + 4].starts_with("T:\t プライマリ MONO = ")) << lines[at + 4];
  EXPECT_EQ(lines[at + 5], "T:DirectSound の初期化は正常に終了しました");

  // The primary buffer runs at the format the device's capabilities ask for.
  SoundCaps soundCaps{};
  soundCaps.flags = caps.dwFlags;
  soundCaps.maxSecondarySampleRate = caps.dwMaxSecondarySampleRate;
  const PcmFormat expected = PrimaryFormatFromCaps(soundCaps);
  WAVEFORMATEX actual{};
  ASSERT_EQ(Primary()->GetFormat(&actual, sizeof actual, nullptr), DS_OK);
  EXPECT_EQ(actual.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(actual.nChannels, expected.channels);
  EXPECT_EQ(actual.nSamplesPerSec, expected.samplesPerSecond);
  EXPECT_EQ(actual.wBitsPerSample, expected.bitsPerSample);
  EXPECT_EQ(actual.nBlockAlign, expected.blockAlign);
  EXPECT_EQ(actual.nAvgBytesPerSec, expected.bytesPerSecond);
  EXPECT_EQ(g_log.indent, 0);
}

TEST_F(SoundDeviceTest, TheSilentBufferLoopsUntilEndSoundReleasesEverything) {
  ASSERT_EQ(InitSound(), 0);
  ASSERT_NE(Silent(), nullptr);
  DWORD status = 0;
  ASSERT_EQ(Silent()->GetStatus(&status), DS_OK);
  EXPECT_EQ(status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING),
            static_cast<DWORD>(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING));
  DSBCAPS bufferCaps{};
  bufferCaps.dwSize = sizeof bufferCaps;
  ASSERT_EQ(Silent()->GetCaps(&bufferCaps), DS_OK);
  EXPECT_EQ(bufferCaps.dwBufferBytes, 400u);
  EXPECT_EQ(bufferCaps.dwFlags & (DSBCAPS_GLOBALFOCUS | DSBCAPS_STATIC),
            static_cast<DWORD>(DSBCAPS_GLOBALFOCUS | DSBCAPS_STATIC));
  WAVEFORMATEX format{};
  ASSERT_EQ(Silent()->GetFormat(&format, sizeof format, nullptr), DS_OK);
  EXPECT_EQ(format.nChannels, 2);
  EXPECT_EQ(format.nSamplesPerSec, 44100u);
  EXPECT_EQ(format.wBitsPerSample, 16);

  // A second set-up is refused and changes nothing.
  const Lines before = ReadLogLines();
  EXPECT_EQ(InitSound(), -1);
  EXPECT_EQ(ReadLogLines(), before);

  // Holding a reference of our own to each object shows that EndSound gives up all of its own.
  IDirectSound* object = Object();
  IDirectSoundBuffer* silent = Silent();
  object->AddRef();
  silent->AddRef();
  EXPECT_EQ(EndSound(), 0);
  EXPECT_EQ(g_sound.object, nullptr);
  EXPECT_EQ(g_sound.primaryBuffer, nullptr);
  EXPECT_EQ(g_sound.silentBuffer, nullptr);
  EXPECT_EQ(ReadLogLines().back(), "T:DirectSound の終了処理は正常に終了しました");
  status = 0;
  EXPECT_EQ(silent->GetStatus(&status), DS_OK);
  EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
  EXPECT_EQ(silent->Release(), 0u);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_EQ(EndSound(), -1);
}

// Whether a sound's or a music's buffer is heard without the focus is DirectSound's to decide,
// from the buffer's flags (Wine mixes every buffer whatever the focus): the setting in force when
// each was loaded is what its DirectSound buffer carries.
TEST_F(SoundDeviceTest, BuffersCarryTheGlobalFocusSettingInForceWhenTheyWereLoaded) {
  ASSERT_EQ(InitSound(), 0);
  const Bytes tone = PcmWave(Tone(440, 22050, 1, 2205), 1, 22050);
  const auto flags = [](void* buffer) {
    DSBCAPS caps{};
    caps.dwSize = sizeof caps;
    EXPECT_EQ(static_cast<IDirectSoundBuffer*>(buffer)->GetCaps(&caps), DS_OK);
    return caps.dwFlags & (DSBCAPS_GLOBALFOCUS | DSBCAPS_STATIC);
  };
  for (int global = 0; global < 2; ++global) {
    SCOPED_TRACE(global);
    SetSoundGlobalFocusBody(global);
    const int sound = LoadSoundFromMemoryBody(tone.data(), static_cast<int>(tone.size()));
    const int music = LoadMusicFromMemoryBody(tone.data(), static_cast<int>(tone.size()));
    ASSERT_NE(sound, -1);
    ASSERT_NE(music, -1);
    SoundData* s = GetHandleRecord(&g_sound.sounds, sound);
    // A second voice, duplicated by overlapping plays, keeps the flags of the first.
    ASSERT_EQ(StartSoundBody(sound, 1), 0);
    ASSERT_EQ(StartSoundBody(sound, 1), 0);
    ASSERT_NE(s->voices[1], nullptr);
    const DWORD focus = global ? DSBCAPS_GLOBALFOCUS : 0;
    EXPECT_EQ(flags(s->voices[0]), focus | DSBCAPS_STATIC);
    EXPECT_EQ(flags(s->voices[1]), focus | DSBCAPS_STATIC);
    EXPECT_EQ(flags(GetHandleRecord(&g_sound.music, music)->buffer), focus);
  }
  SetSoundGlobalFocusBody(0);
}

// The per-frame hooks and the notifications find nothing to do, with sound on or off.
TEST_F(SoundDeviceTest, HooksDoNothingWithEmptyTables) {
  for (int on = 0; on < 2; ++on) {
    SCOPED_TRACE(on);
    if (on) {
      ASSERT_EQ(InitSound(), 0);
    }
    const Lines before = ReadLogLines();
    EXPECT_EQ(UpdateSound(), 0);
    EXPECT_EQ(CheckMusicStatus(), 0);
    EXPECT_EQ(StopMusicAndMidi(), 0);
    EXPECT_EQ(HandleMusicMessage(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 0), 0);
    EXPECT_EQ(HandleMusicMessage(WM_USER + 34, 0, 0), 0);
    EXPECT_EQ(ReadLogLines(), before);
  }
}

using SoundWithoutDevice = SoundTest;

// Wine without an audio device either makes no DirectSound object or cannot initialise it.
TEST_F(SoundWithoutDevice, InitSoundFailsAndLeavesSoundOff) {
  if (!NoAudioDevice()) GTEST_SKIP() << "runs with PELTO_NO_AUDIO=1";
  EXPECT_EQ(InitSound(), -1);
  EXPECT_EQ(g_sound.object, nullptr);
  const Lines lines = ReadLogLines();
  const Lines created = {"T:DirectSound の初期化を行います",
                         "T:DirectSound インターフェースの取得を行います....  成功",
                         "T:引き続きインターフェースの初期化処理...  初期化に失敗しました"};
  const Lines notCreated = {"T:DirectSound の初期化を行います",
                            "T:DirectSound インターフェースの取得を行います....  "
                            "DirectSoundインターフェースの作成に失敗しました"};
  EXPECT_TRUE(lines == created || lines == notCreated) << ::testing::PrintToString(lines);
  EXPECT_EQ(EndSound(), -1);
  EXPECT_EQ(DeleteAllSoundsBody(), -1);
}

}  // namespace
