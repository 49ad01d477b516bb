// The sound set-up and tear-down over stand-in device operations that record each call and can
// be told to fail.
#include "sound/sound_system.h"

#include "sound/music_play.h"
#include "sound/sound_play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "log.h"
#include "log_fixture.h"
#include "memory.h"
#include "tracked_memory_mark.h"

namespace {

using Lines = std::vector<std::string>;

// What the stand-ins do and what they were asked.
struct FakeDevice {
  bool failCreate, failInitialize, failCooperative, failPrimary, failFormat;
  bool failSilent, failFill;
  // SetUp leaves this at its zero value, and the tests of a normal start count on that value being
  // kSoundDevicesListed.
  SoundListResult listResult;
  SoundCaps caps;
  PcmFormat formatSet;
  PcmFormat silentFormat;
  std::uint32_t silentBytes;
  std::uint32_t silentFlags;
  std::uint8_t silentBytesWritten[400];
  std::vector<std::string> calls;
};

FakeDevice g_fake;
int g_object, g_primary, g_silent;  // their addresses stand for the device's objects

// Any other pointer, null included, becomes "?", so an operation given the wrong object shows up
// as a mismatch in the list of calls.
std::string Name(void* p) {
  if (p == &g_object) return "object";
  if (p == &g_primary) return "primary";
  if (p == &g_silent) return "silent";
  return "?";
}

// Entries are matched to the members of SoundOps by position, so their order must follow that
// struct. Several have the same signature, such as initialize and cooperative, and swapping two of
// those would still compile. Operations that the tests here do not watch return a fixed value or
// do nothing, and leave no record.
const SoundOps kFakeOps = {
    []() -> void* {
      g_fake.calls.push_back("create");
      return g_fake.failCreate ? nullptr : &g_object;
    },
    [](void* object) {
      g_fake.calls.push_back("initialize " + Name(object));
      return g_fake.failInitialize ? -1 : 0;
    },
    [](void* object) {
      g_fake.calls.push_back("cooperative " + Name(object));
      return g_fake.failCooperative ? -1 : 0;
    },
    [](void* object) -> void* {
      g_fake.calls.push_back("create primary on " + Name(object));
      return g_fake.failPrimary ? nullptr : &g_primary;
    },
    [](void* object, SoundCaps* caps) {
      g_fake.calls.push_back("caps " + Name(object));
      *caps = g_fake.caps;
    },
    [](void* buffer, const PcmFormat* format) {
      g_fake.calls.push_back("format " + Name(buffer));
      // The format is copied rather than its pointer kept, so a test can still read it once set-up
      // has returned.
      g_fake.formatSet = *format;
      return g_fake.failFormat ? -1 : 0;
    },
    [](void* object, const PcmFormat* format, std::uint32_t bytes, std::uint32_t flags) -> void* {
      g_fake.calls.push_back("create silent on " + Name(object));
      g_fake.silentFormat = *format;
      g_fake.silentBytes = bytes;
      g_fake.silentFlags = flags;
      return g_fake.failSilent ? nullptr : &g_silent;
    },
    [](void*, void*) -> void* { return nullptr; },
    [](void* buffer, std::uint32_t offset, std::uint32_t bytes, void** first,
       std::uint32_t* firstBytes, void** second, std::uint32_t* secondBytes) {
      g_fake.calls.push_back("fill " + Name(buffer));
      // Refusal comes before any of the output pointers is written. A request for exactly 400
      // bytes at offset 0 passes.
      if (g_fake.failFill || offset != 0 || bytes > sizeof g_fake.silentBytesWritten)
        return kSoundBufferFailed;
      *first = g_fake.silentBytesWritten;
      *firstBytes = bytes;
      *second = nullptr;
      *secondBytes = 0;
      return kSoundBufferOk;
    },
    [](void*, void*, std::uint32_t, void*, std::uint32_t) {},
    [](void* buffer, int looping) {
      g_fake.calls.push_back((looping ? "play looping " : "play once ") + Name(buffer));
      return kSoundBufferOk;
    },
    [](void* buffer) { g_fake.calls.push_back("stop " + Name(buffer)); },
    [](void*) { return 0; },
    [](void*) -> std::int32_t { return 0; },
    [](void*, std::uint32_t) { return 0; },
    [](void*, std::int32_t) {},
    [](void*, std::int32_t) {},
    [](void*, std::uint32_t) {},
    [](void*) { return 0; },
    [](void* object) { g_fake.calls.push_back("release " + Name(object)); },
    []() {
      g_fake.calls.push_back("list");
      // Device lines are written only on success; with another result the caller alone decides
      // what the log says.
      if (g_fake.listResult == kSoundDevicesListed) {
        WriteSoundDeviceLine("", "Primary Sound Driver");
        WriteSoundDeviceLine("fake.drv", "Speakers");
      }
      return g_fake.listResult;
    },
};

// The log of a start up to the point where the object is initialized. Messages about the primary
// format or the silent buffer come after these lines and before the report.
const Lines kStartLines = {
    "T:DirectSound の初期化を行います",
    "T:DirectSound インターフェースの取得を行います....  成功",
    "T:引き続きインターフェースの初期化処理...  成功",
};
// The numbers follow from the caps given in SetUp: 48000 and 8000 print as 48.00KHz and 8.00KHz,
// the memory sizes left at zero print as 0.00KB, and the flags turn all eight entries to OK. A
// change to those caps must be made here too.
const Lines kReportLines = {
    "T:\tDirectSound デバイスを列挙します",
    "T:\t\tモジュール名:                 ドライバ記述:Primary Sound Driver ",
    "T:\t\tモジュール名:       fake.drv  ドライバ記述:Speakers ",
    "T:\t最大サンプリングレート:48.00KHz 最小サンプリングレート:8.00KHz "
    "総サウンドメモリ領域:0.00KB 空きサウンドメモリ領域:0.00KB ",
    "T:\t利用可能サンプリング精度",
    "T:\t プライマリ １６bit = OK  ８bit = OK  セカンダリ １６bit = OK  ８bit = OK ",
    "T:\t利用可能チャンネル",
    "T:\t プライマリ MONO = OK  STEREO = OK  セカンダリ MONO = OK  STEREO = OK ",
};
const char kStartedLine[] = "T:DirectSound の初期化は正常に終了しました";

// Joins the lists in the order given. An empty list adds nothing, which lets a test leave out an
// optional step.
Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class SoundSystemTest : public LogFileTest {
 protected:
  // g_fake and g_sound outlive a single test, so both are put back here: no failure flags, no
  // recorded calls, and sound off.
  void SetUp() override {
    LogFileTest::SetUp();
    g_fake = FakeDevice{};
    // This must follow the reset, which zeroes the array. With 0x5A in place beforehand, finding
    // 400 zero bytes later proves that set-up wrote the silence itself.
    std::fill(std::begin(g_fake.silentBytesWritten), std::end(g_fake.silentBytesWritten), 0x5A);
    g_fake.caps.flags = 0xF0F;  // every primary and secondary precision and channel count
    g_fake.caps.minSecondarySampleRate = 8000;
    g_fake.caps.maxSecondarySampleRate = 48000;
    g_sound.object = nullptr;
    g_sound.primaryBuffer = nullptr;
    g_sound.silentBuffer = nullptr;
  }
  // Sound is stopped while the log fixture is still in place, since a successful stop writes a log
  // line. If the test has already stopped sound, the call just returns -1.
  void TearDown() override {
    StopSoundSystem();
    LogFileTest::TearDown();
  }
};

TEST_F(SoundSystemTest, StartsInOrderWithEveryLineAndTheSilentBufferLooping) {
  EXPECT_EQ(StartSoundSystem(&kFakeOps), 0);
  EXPECT_EQ(ReadLogLines(), Join({kStartLines, kReportLines, {kStartedLine}}));
  // The capabilities are asked for twice: before the primary format is chosen, and again for the
  // report, next to the device list.
  EXPECT_EQ(g_fake.calls,
            (Lines{"create", "initialize object", "cooperative object",
                   "create primary on object", "caps object", "format primary",
                   "create silent on object", "fill silent", "play looping silent", "caps object",
                   "list"}));
  EXPECT_EQ(g_sound.object, &g_object);
  EXPECT_EQ(g_sound.primaryBuffer, &g_primary);
  EXPECT_EQ(g_sound.silentBuffer, &g_silent);
  EXPECT_EQ(g_sound.lastPlayedSound, -1);
  // 48000 Hz is capped; the silent buffer is 100 frames of 16-bit stereo at 44100 Hz.
  EXPECT_EQ(g_fake.formatSet.samplesPerSecond, 44100u);
  EXPECT_EQ(g_fake.formatSet.channels, 2);
  EXPECT_EQ(g_fake.formatSet.bitsPerSample, 16);
  EXPECT_EQ(g_fake.silentFormat.samplesPerSecond, 44100u);
  // 16-bit stereo takes 2 x 2 = 4 bytes a frame, so 44100 frames a second make 176400 bytes, and
  // 100 frames make the 400 bytes expected below.
  EXPECT_EQ(g_fake.silentFormat.bytesPerSecond, 176400u);
  EXPECT_EQ(g_fake.silentFormat.blockAlign, 4);
  EXPECT_EQ(g_fake.silentBytes, 400u);
  EXPECT_EQ(g_fake.silentFlags, kSoundBufferGlobalFocus | kSoundBufferStatic);
  EXPECT_EQ(
      std::count(std::begin(g_fake.silentBytesWritten), std::end(g_fake.silentBytesWritten), 0),
      400);
}

TEST_F(SoundSystemTest, SecondStartIsRefusedSilentlyAndStopReleasesEverythingOnce) {
  ASSERT_EQ(StartSoundSystem(&kFakeOps), 0);
  const Lines started = ReadLogLines();
  g_fake.calls.clear();
  EXPECT_EQ(StartSoundSystem(&kFakeOps), -1);
  EXPECT_TRUE(g_fake.calls.empty());
  EXPECT_EQ(ReadLogLines(), started);

  EXPECT_EQ(StopSoundSystem(), 0);
  // Both buffers are stopped before they are released, and the object they were created on goes
  // last.
  EXPECT_EQ(g_fake.calls, (Lines{"stop primary", "release primary", "stop silent",
                                 "release silent", "release object"}));
  EXPECT_EQ(ReadLogLines().back(), "T:DirectSound の終了処理は正常に終了しました");
  EXPECT_EQ(g_sound.object, nullptr);
  EXPECT_EQ(g_sound.primaryBuffer, nullptr);
  EXPECT_EQ(g_sound.silentBuffer, nullptr);

  g_fake.calls.clear();
  // The first stop cleared the pointers, so a second one has nothing to release and reports -1.
  EXPECT_EQ(StopSoundSystem(), -1);
  EXPECT_TRUE(g_fake.calls.empty());
  // Sound can come up again after it was taken down.
  EXPECT_EQ(StartSoundSystem(&kFakeOps), 0);
}

// The release at exit, for a process that ends with sound on: the same releases, no log line.
TEST_F(SoundSystemTest, ReleaseAtExitReleasesEverythingWithoutALogLine) {
  // With sound off the release must do nothing, as a process may end without having started it.
  ReleaseSound();
  EXPECT_TRUE(g_fake.calls.empty());
  ASSERT_EQ(StartSoundSystem(&kFakeOps), 0);
  const Lines started = ReadLogLines();
  g_fake.calls.clear();
  ReleaseSound();
  EXPECT_EQ(g_fake.calls, (Lines{"stop primary", "release primary", "stop silent",
                                 "release silent", "release object"}));
  EXPECT_EQ(g_sound.object, nullptr);
  EXPECT_EQ(ReadLogLines(), started);
  // -1 shows that the release at exit also left sound marked as off, so a later stop cannot
  // release the same objects again.
  EXPECT_EQ(StopSoundSystem(), -1);
}

TEST_F(SoundSystemTest, AFailureBeforeThePrimaryBufferLeavesSoundOffWithTheObjectReleased) {
  // Only the tail of the log and of the calls is compared, since the earlier steps are the same as
  // in a normal start. When create itself fails there is no object, so no release is expected.
  const struct {
    bool FakeDevice::*fail;
    Lines lastLines;
    Lines lastCalls;
  } cases[] = {
      {&FakeDevice::failCreate,
       {"T:DirectSound インターフェースの取得を行います....  "
        "DirectSoundインターフェースの作成に失敗しました"},
       {"create"}},
      {&FakeDevice::failInitialize,
       {"T:引き続きインターフェースの初期化処理...  初期化に失敗しました"},
       {"initialize object", "release object"}},
      {&FakeDevice::failCooperative,
       {"T:引き続きインターフェースの初期化処理...  成功",
        "T:DirectSoundの協調レベルの設定に失敗しました"},
       {"cooperative object", "release object"}},
      {&FakeDevice::failPrimary,
       {"T:引き続きインターフェースの初期化処理...  成功",
        "T:DirectSoundのプライマリサウンドバッファの作成に失敗しました"},
       {"create primary on object", "release object"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lastLines.back());
    ResetLogFile();
    g_fake.calls.clear();
    g_fake.*c.fail = true;
    EXPECT_EQ(StartSoundSystem(&kFakeOps), -1);
    // The flag is cleared at once, so that the next case fails at its own step and not at this
    // one.
    g_fake.*c.fail = false;
    const Lines lines = ReadLogLines();
    // Stops the test if the log is shorter than the expected tail; the subtraction below would
    // otherwise reach before the first line.
    ASSERT_GE(lines.size(), c.lastLines.size());
    EXPECT_EQ(Lines(lines.end() - c.lastLines.size(), lines.end()), c.lastLines);
    ASSERT_GE(g_fake.calls.size(), c.lastCalls.size());
    EXPECT_EQ(Lines(g_fake.calls.end() - c.lastCalls.size(), g_fake.calls.end()), c.lastCalls);
    EXPECT_EQ(g_sound.object, nullptr);
    EXPECT_EQ(g_sound.primaryBuffer, nullptr);
    // Tear-down after a failed set-up releases nothing.
    g_fake.calls.clear();
    EXPECT_EQ(StopSoundSystem(), -1);
    EXPECT_TRUE(g_fake.calls.empty());
    EXPECT_EQ(DeleteAllSoundsBody(), -1);
    EXPECT_EQ(DeleteAllMusicBody(), -1);
  }
}

TEST_F(SoundSystemTest, LaterFailuresOnlyLoseTheFormatOrTheSilentBuffer) {
  // silentCalls holds what set-up does with the silent buffer in that case. After a failed fill
  // the buffer already exists, so set-up releases it at once and does not play it.
  const struct {
    bool FakeDevice::*fail;
    const char* line;
    bool silentKept;
    Lines silentCalls;
  } cases[] = {
      {&FakeDevice::failFormat,
       "T:DirectSoundのプライマリサウンドバッファのフォーマット設定に失敗しました", true,
       {"create silent on object", "fill silent", "play looping silent"}},
      {&FakeDevice::failSilent, "T:無音バッファの作成に失敗しました", false,
       {"create silent on object"}},
      {&FakeDevice::failFill, "T:無音バッファのロックに失敗しました", false,
       {"create silent on object", "fill silent", "release silent"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ResetLogFile();
    g_fake.calls.clear();
    g_fake.*c.fail = true;
    EXPECT_EQ(StartSoundSystem(&kFakeOps), 0);
    g_fake.*c.fail = false;
    EXPECT_EQ(ReadLogLines(), Join({kStartLines, {c.line}, kReportLines, {kStartedLine}}));
    const Lines expectedCalls =
        Join({{"create", "initialize object", "cooperative object", "create primary on object",
               "caps object", "format primary"},
              c.silentCalls,
              {"caps object", "list"}});
    EXPECT_EQ(g_fake.calls, expectedCalls);
    EXPECT_EQ(g_sound.silentBuffer, c.silentKept ? &g_silent : nullptr);
    g_fake.calls.clear();
    EXPECT_EQ(StopSoundSystem(), 0);
    // A silent buffer that set-up gave up must not be touched again, so the stop then covers only
    // the primary buffer and the object.
    const Lines silentRelease = c.silentKept ? Lines{"stop silent", "release silent"} : Lines{};
    EXPECT_EQ(g_fake.calls, Join({{"stop primary", "release primary"}, silentRelease,
                                  {"release object"}}));
  }
}

// Without the system's sound library, or without its enumeration function, the report names
// the failure in place of the devices and the capabilities; the set-up still succeeds and the
// log's indent is back where it was.
TEST_F(SoundSystemTest, AReportWithoutTheDeviceListNamesWhyAndKeepsTheIndent) {
  const struct {
    SoundListResult result;
    const char* line;
  } cases[] = {
      {kSoundNoLibrary, "T:\t\tDSOUND.DLL のロードに失敗しました"},
      {kSoundNoEnumerateFunction,
       "T:\t\tDirectSound デバイスの列挙用関数のポインタ取得に失敗しました"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ResetLogFile();
    g_fake.listResult = c.result;
    EXPECT_EQ(StartSoundSystem(&kFakeOps), 0);
    EXPECT_EQ(ReadLogLines(), Join({kStartLines,
                                    {"T:\tDirectSound デバイスを列挙します", c.line, kStartedLine}}));
    // The failure line is written two tabs deep, so this checks that the early way out undoes the
    // indent as well.
    EXPECT_EQ(g_log.indent, 0);
    EXPECT_EQ(StopSoundSystem(), 0);
  }
}

// The tables hold sound handles of type 2 in 4096 slots and music handles of type 11 in 256;
// tear-down (and the end of set-up, for sounds) deletes whatever they hold.
TEST_F(SoundSystemTest, TablesTakeTheirKindsHandlesAndEmptyOnDeletion) {
  EXPECT_EQ(DeleteAllSoundsBody(), -1);
  EXPECT_EQ(DeleteAllMusicBody(), -1);
  ASSERT_EQ(StartSoundSystem(&kFakeOps), 0);
  EXPECT_EQ(g_sound.sounds.header.slotCount, 4096);
  EXPECT_EQ(g_sound.music.header.slotCount, 256);

  // Taken after set-up, so that only the records added below count towards the memory that must be
  // returned.
  const TrackedMemoryMark mark;
  const auto addSound = [] {
    auto* record = static_cast<SoundData*>(PELTO_ALLOC_ZEROED(sizeof(SoundData)));
    return AddHandleRecord(&g_sound.sounds, record);
  };
  const auto addMusic = [] {
    auto* record = static_cast<MusicData*>(PELTO_ALLOC_ZEROED(sizeof(MusicData)));
    const int handle = AddHandleRecord(&g_sound.music, record);
    // A full table does not take the record over, so it is freed here; otherwise the last memory
    // check would fail.
    if (handle == -1) FreeTracked(record);
    return handle;
  };
  EXPECT_EQ(addSound(), 0x10000000);
  // The slot sits in the low 16 bits, the check number starts at bit 16 and the type at bit 27.
  // Type 2 gives 0x10000000, and slot 1 with check number 1 adds 0x00010001.
  EXPECT_EQ(addSound(), 0x10010001);
  EXPECT_EQ(DeleteAllSoundsBody(), 0);
  EXPECT_EQ(g_sound.sounds.header.count, 0);
  EXPECT_EQ(g_sound.sounds.header.nextSlot, 0);
  mark.ExpectReturned();

  // In a fresh table slot and check number rise together, so i stands for both until all 256 slots
  // are taken.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(addMusic(), MakeHandle(i, i, HANDLE_MUSIC));
  EXPECT_EQ(addMusic(), -1);  // full
  EXPECT_EQ(MakeHandle(255, 255, HANDLE_MUSIC), 0x58FF00FF);
  const int sound = addSound();
  // Deletion put the next slot back to 0 but not the check number, which goes on to 2 after the
  // two sounds above. The new handle therefore differs from the old one for slot 0, 0x10000000.
  EXPECT_EQ(sound, 0x10020000);  // check numbers run on

  // Here the stop itself has to empty both tables, with 256 music records and one sound still in
  // them.
  EXPECT_EQ(StopSoundSystem(), 0);
  EXPECT_EQ(g_sound.music.header.count, 0);
  EXPECT_EQ(g_sound.sounds.header.count, 0);
  mark.ExpectReturned();
}

}  // namespace
