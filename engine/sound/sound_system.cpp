/*
 * Brings the sound device up and down through a table of operations, keeping what it makes in
 * g_sound. The object field there doubles as the on/off switch: a start is refused while it is
 * set, and stopping or recovering does nothing while it is null. Start-up makes the object and
 * primary buffer first, then the silent buffer and the report, neither of which can fail it.
 * Shutdown empties the sound and music tables before letting go of the buffers and, last, the
 * object.
 */
#include "sound/sound_system.h"

#include "core/log.h"
#include "sound/music_play.h"
#include "sound/sound_buffer.h"
#include "sound/sound_play.h"

namespace {

// A set-up step after the object was made failed: the object goes.
int AbandonObject(const SoundOps* ops, void* object, const char* message) {
  WriteLog(message);
  ops->release(object);
  return -1;
}

// Clearing the caller's field makes a second call a no-op and leaves no stale pointer behind for a
// later start whose silent buffer cannot be made.
void StopAndRelease(void** buffer) {
  if (*buffer == nullptr) return;
  g_sound.ops->stopBuffer(*buffer);
  g_sound.ops->release(*buffer);
  *buffer = nullptr;
}

// A short buffer of zeros that loops for as long as the system runs; the run goes on without it
// when it cannot be made.
void StartSilentBuffer() {
  const SoundOps* ops = g_sound.ops;
  void* buffer = ops->createBuffer(g_sound.object, &kSilentBufferFormat, kSilentBufferBytes,
                                   kSoundBufferGlobalFocus | kSoundBufferStatic);
  if (buffer == nullptr) {
    WriteLog("無音バッファの作成に失敗しました\n");
    return;
  }
  if (WriteSoundBuffer(buffer, 0, nullptr, kSilentBufferBytes, kSilentBufferFormat.bitsPerSample) !=
      kSoundBufferOk) {
    WriteLog("無音バッファのロックに失敗しました\n");
    ops->release(buffer);
    return;
  }
  ops->play(buffer, 1);
  // Recorded whatever play returned, so RecoverSilentBuffer looks at it on later frames.
  g_sound.silentBuffer = buffer;
}

// The device report, one level deeper: the devices found, a level deeper again, then the
// capabilities. Every path leaves the indent where it found it.
void WriteSoundReport() {
  // Zeroed first because getCaps leaves the struct alone on failure.
  SoundCaps caps{};
  g_sound.ops->getCaps(g_sound.object, &caps);
  LogIndent();
  WriteLog("DirectSound デバイスを列挙します\n");
  LogIndent();
  const SoundListResult listed = g_sound.ops->listDevices();
  if (listed == kSoundNoEnumerateFunction)
    WriteLog("DirectSound デバイスの列挙用関数のポインタ取得に失敗しました\n");
  if (listed == kSoundNoLibrary) WriteLog("DSOUND.DLL のロードに失敗しました\n");
  LogUnindent();
  if (listed == kSoundDevicesListed) WriteSoundCapsLines(caps);
  LogUnindent();
}

}  // namespace

int StartSoundSystem(const SoundOps* ops) {
  if (g_sound.object != nullptr) return -1;
  ResetHandleTable(&g_sound.sounds);
  ResetHandleTable(&g_sound.music);
  g_sound.lastPlayedSound = -1;
  g_sound.playingMusic = -1;

  WriteLog("DirectSound の初期化を行います\n");
  WriteLog("DirectSound インターフェースの取得を行います....  ");
  void* object = ops->createObject();
  if (object == nullptr) return WriteLog("DirectSoundインターフェースの作成に失敗しました\n");
  WriteLog("成功\n");
  WriteLog("引き続きインターフェースの初期化処理...  ");
  if (ops->initializeObject(object) == -1)
    return AbandonObject(ops, object, "初期化に失敗しました\n");
  WriteLog("成功\n");
  if (ops->setCooperativeLevel(object) == -1)
    return AbandonObject(ops, object, "DirectSoundの協調レベルの設定に失敗しました\n");
  void* primary = ops->createPrimaryBuffer(object);
  if (primary == nullptr)
    return AbandonObject(ops, object,
                         "DirectSoundのプライマリサウンドバッファの作成に失敗しました\n");
  // Until here the object lived only in a local, so each early return leaves sound off.
  // StartSilentBuffer and WriteSoundReport below read these fields, so they must be set first.
  g_sound.ops = ops;
  g_sound.object = object;
  g_sound.primaryBuffer = primary;

  SoundCaps caps{};
  ops->getCaps(object, &caps);
  g_sound.primaryFormat = PrimaryFormatFromCaps(caps);
  if (ops->setFormat(primary, &g_sound.primaryFormat) == -1)
    WriteLog("DirectSoundのプライマリサウンドバッファのフォーマット設定に失敗しました\n");

  StartSilentBuffer();
  WriteSoundReport();
  WriteLog("DirectSound の初期化は正常に終了しました\n");
  DeleteAllSoundsBody();
  return 0;
}

int StopSoundSystem() {
  if (g_sound.object == nullptr) return -1;
  ReleaseSound();
  WriteLog("DirectSound の終了処理は正常に終了しました\n");
  return 0;
}

void ReleaseSound() {
  if (g_sound.object == nullptr) return;
  // Both tables go while the object is still set, since these calls return -1 once sound is off.
  DeleteAllSoundsBody();
  DeleteAllMusicBody();
  g_sound.lastPlayedSound = -1;
  StopAndRelease(&g_sound.primaryBuffer);
  StopAndRelease(&g_sound.silentBuffer);
  g_sound.ops->release(g_sound.object);
  g_sound.object = nullptr;
}

void RecoverSilentBuffer() {
  if (!g_sound.object || !g_sound.silentBuffer) return;
  ReplayLostLoop(g_sound.silentBuffer, nullptr, kSilentBufferBytes,
                 kSilentBufferFormat.bitsPerSample);
}
