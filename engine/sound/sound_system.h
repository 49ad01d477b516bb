// The sound system's state: the device object, the primary buffer, the silent buffer that loops
// for the whole run, and the sound and music handle tables. Platform-free: the device is reached
// through a table of operations (sound_directsound_win32.cpp on Windows). Everything runs under
// the library lock.
#pragma once
#include <cstdint>

#include "core/handle.h"
#include "sound/sound_caps.h"

// How the device listing of the report went.
enum SoundListResult : int {
  kSoundDevicesListed = 0,
  kSoundNoEnumerateFunction = 1,  // the sound library has no enumeration function
  kSoundNoLibrary = 2,            // the sound library did not load
};

// The device operations. Objects and buffers are the platform's, passed as opaque pointers.
// Every int-returning operation gives 0 on success and -1 on failure.
struct SoundOps {
  void* (*createObject)();                // null on failure
  int (*initializeObject)(void* object);  // on the default device
  int (*setCooperativeLevel)(void* object);
  void* (*createPrimaryBuffer)(void* object);      // null on failure
  void (*getCaps)(void* object, SoundCaps* caps);  // leaves caps as they were on failure
  int (*setFormat)(void* buffer, const PcmFormat* format);
  void* (*createSilentBuffer)(void* object, const PcmFormat* format, std::uint32_t bytes);
  int (*fillWithSilence)(void* buffer, std::uint32_t bytes);  // -1: the lock failed
  void (*playLooping)(void* buffer);
  void (*stopBuffer)(void* buffer);
  void (*release)(void* object);  // the object or a buffer
  // Lists the output devices, one WriteSoundDeviceLine each.
  SoundListResult (*listDevices)();
};

// A sound or music record. Nothing in this library creates one; the tables only empty.
struct SoundData {
  HandleRecordHeader header;
};
struct MusicData {
  HandleRecordHeader header;
};

struct SoundState {
  const SoundOps* ops;  // those the object was made with
  void* object;         // null: sound is off
  void* primaryBuffer;  // null when not made
  void* silentBuffer;   // null when not made
  PcmFormat primaryFormat;
  int lastPlayedSound;  // handle, -1 for none
  HandleTable<SoundData, HANDLE_SOUND> sounds;
  HandleTable<MusicData, HANDLE_MUSIC> music;
};

extern SoundState g_sound;

// The set-up through these operations: the object, its primary buffer and format, the silent
// buffer, the device report. 0; -1 when sound is already on or the object could not be made
// ready (it is then off, with everything released). Losing the format or the silent buffer is
// only logged.
int StartSound(const SoundOps* ops);
// Empties the tables and releases the buffers and the object. 0; -1 when sound is off.
int StopSound();
// The same without the log line, and nothing when sound is off: for a process that ends while
// sound is still on.
void ReleaseSound();

// Delete every record of their table. 0; -1 when sound is off.
int DeleteAllSounds();
int DeleteAllMusic();
