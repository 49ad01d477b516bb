// The sound system over DirectSound, and the hooks the window, the message pump and start-up
// and shut-down call.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>

#include <cstdlib>
#include <cstring>

#include "sound/sound.h"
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

void* CreateSilentBuffer(void* object, const PcmFormat* format, std::uint32_t bytes) {
  WAVEFORMATEX wave = WaveFormat(*format);
  return CreateBuffer(object, DSBCAPS_GLOBALFOCUS | DSBCAPS_STATIC, bytes, &wave);
}

int FillWithSilence(void* buffer, std::uint32_t bytes) {
  void* first = nullptr;
  void* second = nullptr;
  DWORD firstBytes = 0, secondBytes = 0;
  if (FAILED(Buffer(buffer)->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes, 0)))
    return -1;
  if (first) std::memset(first, 0, firstBytes);
  if (second) std::memset(second, 0, secondBytes);
  Buffer(buffer)->Unlock(first, firstBytes, second, secondBytes);
  return 0;
}

void PlayLooping(void* buffer) { Buffer(buffer)->Play(0, 0, DSBPLAY_LOOPING); }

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
    CreateObject,       InitializeObject, SetCooperativeLevel, CreatePrimaryBuffer,
    GetCaps,            SetFormat,        CreateSilentBuffer,  FillWithSilence,
    PlayLooping,        StopBuffer,       Release,             ListDevices,
};

}  // namespace

// An application may return without EndSystem (after its window was closed, for one). Sound
// still on then is released at exit, before the system unloads the sound libraries: under Wine
// a process that exits with its output stream open now and then crashes on the way out. Only
// set-up and tear-down touch these objects, so the keeper thread, if it still runs, does not
// meet the release.
int InitSound() {
  static bool releaseAtExit = false;
  if (!releaseAtExit) releaseAtExit = std::atexit(ReleaseSound) == 0;
  return StartSound(&kDirectSoundOps);
}
int EndSound() { return StopSound(); }

// No sound or music record is ever made, so nothing plays: the per-frame services and the
// notifications find nothing to do.
int UpdateSound() { return 0; }
int CheckMusicStatus() { return 0; }
int StopMusicAndMidi() { return 0; }
LRESULT HandleMusicMessage(UINT, WPARAM, LPARAM) { return 0; }
