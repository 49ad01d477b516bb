// The sound system over DirectSound, and the hooks the window, the message pump and start-up
// and shut-down call.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdlib>
#include <cstring>

#include "core/lock.h"
#include "sound/music_play.h"
#include "sound/sound.h"
#include "sound/sound_play.h"
#include "sound/sound_system.h"

static_assert(kSoundCapsPrimaryMono == DSCAPS_PRIMARYMONO &&
              kSoundCapsPrimaryStereo == DSCAPS_PRIMARYSTEREO &&
              kSoundCapsPrimary8Bit == DSCAPS_PRIMARY8BIT &&
              kSoundCapsPrimary16Bit == DSCAPS_PRIMARY16BIT &&
              kSoundCapsSecondaryMono == DSCAPS_SECONDARYMONO &&
              kSoundCapsSecondaryStereo == DSCAPS_SECONDARYSTEREO &&
              kSoundCapsSecondary8Bit == DSCAPS_SECONDARY8BIT &&
              kSoundCapsSecondary16Bit == DSCAPS_SECONDARY16BIT);
static_assert(kWaveFormatPcm == WAVE_FORMAT_PCM);

namespace {

IDirectSound* Object(void* object) { return static_cast<IDirectSound*>(object); }
IDirectSoundBuffer* Buffer(void* buffer) { return static_cast<IDirectSoundBuffer*>(buffer); }

void* CreateObject() {
  void* object = nullptr;
  if (FAILED(CoCreateInstance(CLSID_DirectSound, nullptr,
                              CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                              IID_IDirectSound, &object)))
    return nullptr;
  return object;
}

int InitializeObject(void* object) {
  return FAILED(Object(object)->Initialize(nullptr)) ? -1 : 0;
}

// The desktop window, not the main window: sound keeps playing whichever window is in front.
int SetCooperativeLevel(void* object) {
  return FAILED(Object(object)->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY)) ? -1 : 0;
}

void* CreateBuffer(void* object, DWORD flags, DWORD bytes, WAVEFORMATEX* format) {
  DSBUFFERDESC description{};
  description.dwSize = sizeof description;
  description.dwFlags = flags;
  description.dwBufferBytes = bytes;
  description.lpwfxFormat = format;
  IDirectSoundBuffer* buffer = nullptr;
  if (FAILED(Object(object)->CreateSoundBuffer(&description, &buffer, nullptr))) return nullptr;
  return buffer;
}

void* CreatePrimaryBuffer(void* object) {
  return CreateBuffer(object, DSBCAPS_PRIMARYBUFFER, 0, nullptr);
}

void GetCaps(void* object, SoundCaps* caps) {
  DSCAPS device{};
  device.dwSize = sizeof device;
  if (FAILED(Object(object)->GetCaps(&device))) return;
  caps->flags = device.dwFlags;
  caps->minSecondarySampleRate = device.dwMinSecondarySampleRate;
  caps->maxSecondarySampleRate = device.dwMaxSecondarySampleRate;
  caps->totalHardwareMemory = device.dwTotalHwMemBytes;
  caps->freeHardwareMemory = device.dwFreeHwMemBytes;
}

WAVEFORMATEX WaveFormat(const PcmFormat& format) {
  WAVEFORMATEX wave{};
  wave.wFormatTag = format.formatTag;
  wave.nChannels = format.channels;
  wave.nSamplesPerSec = format.samplesPerSecond;
  wave.nAvgBytesPerSec = format.bytesPerSecond;
  wave.nBlockAlign = format.blockAlign;
  wave.wBitsPerSample = format.bitsPerSample;
  return wave;
}

int SetFormat(void* buffer, const PcmFormat* format) {
  const WAVEFORMATEX wave = WaveFormat(*format);
  return FAILED(Buffer(buffer)->SetFormat(&wave)) ? -1 : 0;
}

void* CreateSecondaryBuffer(void* object, const PcmFormat* format, std::uint32_t bytes,
                            std::uint32_t flags) {
  WAVEFORMATEX wave = WaveFormat(*format);
  DWORD dsFlags =
      DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY | DSBCAPS_GETCURRENTPOSITION2;
  if (flags & kSoundBufferGlobalFocus) dsFlags |= DSBCAPS_GLOBALFOCUS;
  if (flags & kSoundBufferStatic) dsFlags |= DSBCAPS_STATIC;
  return CreateBuffer(object, dsFlags, bytes, &wave);
}

void* DuplicateBuffer(void* object, void* buffer) {
  IDirectSoundBuffer* copy = nullptr;
  if (FAILED(Object(object)->DuplicateSoundBuffer(Buffer(buffer), &copy))) return nullptr;
  return copy;
}

SoundBufferResult Result(HRESULT result) {
  if (result == DSERR_BUFFERLOST) return kSoundBufferLost;
  return FAILED(result) ? kSoundBufferFailed : kSoundBufferOk;
}

SoundBufferResult LockBuffer(void* buffer, std::uint32_t offset, std::uint32_t bytes, void** first,
                             std::uint32_t* firstBytes, void** second, std::uint32_t* secondBytes) {
  DWORD firstSize = 0, secondSize = 0;
  const SoundBufferResult locked =
      Result(Buffer(buffer)->Lock(offset, bytes, first, &firstSize, second, &secondSize, 0));
  *firstBytes = firstSize;
  *secondBytes = secondSize;
  return locked;
}

void UnlockBuffer(void* buffer, void* first, std::uint32_t firstBytes, void* second,
                  std::uint32_t secondBytes) {
  Buffer(buffer)->Unlock(first, firstBytes, second, secondBytes);
}

SoundBufferResult Play(void* buffer, int looping) {
  return Result(Buffer(buffer)->Play(0, 0, looping ? DSBPLAY_LOOPING : 0));
}

int IsPlaying(void* buffer) {
  DWORD status = 0;
  if (FAILED(Buffer(buffer)->GetStatus(&status))) return 0;
  if (status & DSBSTATUS_BUFFERLOST) return kSoundBufferLost;
  return (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

std::int32_t PlayCursor(void* buffer) {
  DWORD play = 0, write = 0;
  if (FAILED(Buffer(buffer)->GetCurrentPosition(&play, &write))) return -1;
  return static_cast<std::int32_t>(play);
}

int SetPlayCursor(void* buffer, std::uint32_t offset) {
  return FAILED(Buffer(buffer)->SetCurrentPosition(offset)) ? -1 : 0;
}

void SetVolume(void* buffer, std::int32_t level) { Buffer(buffer)->SetVolume(level); }
void SetPan(void* buffer, std::int32_t level) { Buffer(buffer)->SetPan(level); }
void SetFrequency(void* buffer, std::uint32_t rate) { Buffer(buffer)->SetFrequency(rate); }
int RestoreBuffer(void* buffer) { return FAILED(Buffer(buffer)->Restore()) ? -1 : 0; }

void StopBuffer(void* buffer) { Buffer(buffer)->Stop(); }
void Release(void* object) { static_cast<IUnknown*>(object)->Release(); }

BOOL CALLBACK LogDevice(LPGUID, LPCSTR description, LPCSTR module, LPVOID) {
  WriteSoundDeviceLine(module, description);
  return TRUE;
}

// The enumeration is taken from the system's sound library at run time.
SoundListResult ListDevices() {
  HMODULE library = LoadLibraryA("DSOUND.DLL");
  if (library == nullptr) return kSoundNoLibrary;
  using Enumerate = HRESULT(WINAPI*)(LPDSENUMCALLBACKA, LPVOID);
  const FARPROC found = GetProcAddress(library, "DirectSoundEnumerateA");
  if (found == nullptr) {
    FreeLibrary(library);
    return kSoundNoEnumerateFunction;
  }
  reinterpret_cast<Enumerate>(reinterpret_cast<void*>(found))(LogDevice, nullptr);
  FreeLibrary(library);
  return kSoundDevicesListed;
}

const SoundOps kDirectSoundOps = {
    CreateObject,
    InitializeObject,
    SetCooperativeLevel,
    CreatePrimaryBuffer,
    GetCaps,
    SetFormat,
    CreateSecondaryBuffer,
    DuplicateBuffer,
    LockBuffer,
    UnlockBuffer,
    Play,
    StopBuffer,
    IsPlaying,
    PlayCursor,
    SetPlayCursor,
    SetVolume,
    SetPan,
    SetFrequency,
    RestoreBuffer,
    Release,
    ListDevices,
};

}  // namespace

// An application may return without EndSystem (after its window was closed, for one). Sound
// still on then is released at exit, before the system unloads the sound libraries: under Wine
// a process that exits with its output stream open now and then crashes on the way out. The
// keeper thread may still run then, and its per-frame update reads the sound and music records:
// the release takes the library lock, so the update never meets a record half released.
void ReleaseSoundAtExit() {
  LockLibrary();
  ReleaseSound();
  UnlockLibrary();
}

int InitSound() {
  static bool releaseAtExit = false;
  if (!releaseAtExit) releaseAtExit = std::atexit(ReleaseSoundAtExit) == 0;
  return StartSoundSystem(&kDirectSoundOps);
}
int EndSound() { return StopSoundSystem(); }

// Streamed music is refilled, and looped sounds and the silent buffer that lost their memory
// are written again; a music that reached its end stops in the refill. No MIDI or MCI music is
// ever started, so the notifications find nothing to do.
int UpdateSound() {
  UpdateMusic();
  RecoverLostSounds();
  RecoverSilentBuffer();
  return 0;
}
int CheckMusicStatus() { return 0; }
int StopMusicAndMidi() {
  EndMusicPlayBody(g_sound.playingMusic);  // -1 when no music plays
  return 0;
}
LRESULT HandleMusicMessage(UINT, WPARAM, LPARAM) { return 0; }
