// Sounds: short pieces decoded whole into a device buffer and played from memory, once or
// looped, with volume, pan and frequency. One sound plays up to kSoundVoices times at once over
// duplicates of its buffer; a further play takes over the voice that started first. Platform-
// free over the sound operations; every body runs under the library lock and returns -1 when
// sound is off or the handle is not a live sound.
#pragma once
#include <cstdint>

#include "core/handle.h"
#include "sound/sound_caps.h"

constexpr int kSoundVoices = 4;

struct SoundData {
  HandleRecordHeader header;
  PcmFormat format;
  void* pcm;  // the decoded sound (tracked), kept to write a lost buffer again
  std::uint32_t bytes;
  void* voices[kSoundVoices];  // [0] made at load, the others duplicated when first needed
  std::uint32_t voiceStarts[kSoundVoices];  // the play count when each voice last started
  int voiceLooping[kSoundVoices];
  std::uint32_t starts;  // plays so far
  int volume;            // 0..255
  int pan;               // -255..255
  int frequency;         // Hz, 0 for the sound's own
};

// A sound from a WAV or Ogg Vorbis file, or from such a file's bytes in memory (copied: the
// caller may free them at once). The handle, or -1 (logged) with nothing kept.
int LoadSoundFromFileBody(const char* fileName);
int LoadSoundFromMemoryBody(const void* bytes, int size);
// Plays it from the start on a free voice (or the oldest), once or looped (`loop` 1).
int StartSoundBody(int sound, int loop);
// Stops every voice of it.
int StopSoundBody(int sound);
// 1 while any voice of it plays, else 0.
int GetSoundStateBody(int sound);
// Volume 0..255 (255: as recorded), pan -255..255 (0: centre), frequency in Hz (0: the sound's
// own, else 100..100000); values out of range are refused. They hold for the voices playing now
// and every later play.
int SetSoundVolumeBody(int sound, int volume);
int SetSoundPanBody(int sound, int pan);
int SetSoundFrequencyBody(int sound, int frequency);
int DeleteSoundBody(int sound);
// Buffers made from now on are heard whichever window has the focus (1), or follow the system's
// focus rule (0, the default). Kept while sound is off.
int SetSoundGlobalFocusBody(int on);
// The per-frame look at looping voices: one whose memory was lost is restored, written again and
// played on.
void RecoverLostSounds();
