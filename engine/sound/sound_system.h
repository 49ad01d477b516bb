// The sound system's state: the device object, the primary buffer, the silent buffer that loops
// for the whole run, and the sound and music handle tables (their records are sound_play.h's and
// music_play.h's). Platform-free: the device is reached through a table of operations
// (sound_directsound_win32.cpp on Windows). Everything runs under the library lock.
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

// Results of the buffer operations that can find a buffer's memory lost (on a focus change).
enum SoundBufferResult : int {
  kSoundBufferOk = 0,
  kSoundBufferFailed = -1,
  kSoundBufferLost = -2,  // Restore it and write its data again
};

// Flags of a secondary buffer.
constexpr std::uint32_t kSoundBufferGlobalFocus = 1;  // heard whichever window has the focus
constexpr std::uint32_t kSoundBufferStatic = 2;       // written once (a sound), not streamed

// The device operations. Objects and buffers are the platform's, passed as opaque pointers.
// Every int-returning operation gives 0 on success and -1 on failure.
struct SoundOps {
  void* (*createObject)();                // null on failure
  int (*initializeObject)(void* object);  // on the default device
  int (*setCooperativeLevel)(void* object);
  void* (*createPrimaryBuffer)(void* object);      // null on failure
  void (*getCaps)(void* object, SoundCaps* caps);  // leaves caps as they were on failure
  int (*setFormat)(void* buffer, const PcmFormat* format);
  // A secondary buffer of `bytes` bytes with volume, pan and frequency control; null on failure.
  void* (*createBuffer)(void* object, const PcmFormat* format, std::uint32_t bytes,
                        std::uint32_t flags);
  // A second buffer over the same memory, to play it again while it plays; null on failure.
  void* (*duplicateBuffer)(void* object, void* buffer);
  // Locks `bytes` bytes from `offset` (wrapping at the end): up to two parts.
  SoundBufferResult (*lock)(void* buffer, std::uint32_t offset, std::uint32_t bytes, void** first,
                            std::uint32_t* firstBytes, void** second, std::uint32_t* secondBytes);
  void (*unlock)(void* buffer, void* first, std::uint32_t firstBytes, void* second,
                 std::uint32_t secondBytes);
  SoundBufferResult (*play)(void* buffer, int looping);
  void (*stopBuffer)(void* buffer);
  // Whether it plays (1) or not (0), or kSoundBufferLost.
  int (*isPlaying)(void* buffer);
  // The play cursor, in bytes from the buffer's start; -1 on failure.
  std::int32_t (*playCursor)(void* buffer);
  int (*setPlayCursor)(void* buffer, std::uint32_t offset);
  void (*setVolume)(void* buffer, std::int32_t hundredthsOfDecibel);   // 0 down to -10000
  void (*setPan)(void* buffer, std::int32_t hundredthsOfDecibel);      // -10000 .. 10000
  void (*setFrequency)(void* buffer, std::uint32_t samplesPerSecond);  // 0: the buffer's own
  int (*restore)(void* buffer);
  void (*release)(void* object);  // the object or a buffer
  // Lists the output devices, one WriteSoundDeviceLine each.
  SoundListResult (*listDevices)();
};

struct SoundData;  // sound_play.h
struct MusicData;  // music_play.h

struct SoundState {
  const SoundOps* ops;  // those the object was made with
  void* object;         // null: sound is off
  void* primaryBuffer;  // null when not made
  void* silentBuffer;   // null when not made
  PcmFormat primaryFormat;
  int lastPlayedSound;  // handle, -1 for none
  int globalFocus;      // 1: buffers made from now on are heard without the focus
  int playingMusic;     // the music last started (the one the update refills), -1 for none
  HandleTable<SoundData, HANDLE_SOUND> sounds;
  HandleTable<MusicData, HANDLE_MUSIC> music;
};

extern SoundState g_sound;

// The set-up through these operations: the object, its primary buffer and format, the silent
// buffer, the device report. 0; -1 when sound is already on or the object could not be made
// ready (it is then off, with everything released). Losing the format or the silent buffer is
// only logged.
int StartSoundSystem(const SoundOps* ops);
// Empties the tables and releases the buffers and the object. 0; -1 when sound is off.
int StopSoundSystem();
// The same without the log line, and nothing when sound is off: for a process that ends while
// sound is still on.
void ReleaseSound();

// The per-frame look at the silent buffer: its memory lost, it is restored, written again and
// looped on (tried again every frame until the restore holds).
void RecoverSilentBuffer();

// Delete every record of their table (sound_play.h, music_play.h). 0; -1 when sound is off.
int DeleteAllSoundsBody();
int DeleteAllMusicBody();
