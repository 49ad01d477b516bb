/*
 * Keeps each loaded sound as decoded PCM plus a set of device buffers, its voices, so that one
 * sound can overlap itself. Loading decodes the whole sound, fills the first voice and only then
 * hands out a handle; further voices are duplicated from the first when a play needs them. Volume,
 * pan and frequency live in the record, reach existing voices at once and are applied again at
 * each play. The per-voice looping flags tell the recovery pass which lost buffers to restart.
 */
#include "sound/sound_play.h"

#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "sound/sound_buffer.h"
#include "sound/sound_decoder.h"
#include "sound/sound_levels.h"
#include "sound/sound_system.h"

namespace {

constexpr int kMinFrequency = 100;
constexpr int kMaxFrequency = 100000;

SoundData* FindSound(int sound) {
  if (!g_sound.object) return nullptr;
  return GetHandleRecord(&g_sound.sounds, sound);
}

// A duplicated buffer may keep the volume it inherited when it is asked for the same value
// again, so the volume is first set to another.
void ApplySettings(const SoundData* s, void* voice) {
  const std::int32_t volume = VolumeToAttenuation(s->volume);
  // The first value must differ from the wanted one: full volume is 0, so -1 goes first; for any
  // other volume 0 does.
  g_sound.ops->setVolume(voice, volume == 0 ? -1 : 0);
  g_sound.ops->setVolume(voice, volume);
  g_sound.ops->setPan(voice, PanToAttenuation(s->pan));
  // Frequency 0, which a new record holds, is DirectSound's value for the buffer's own sample
  // rate.
  g_sound.ops->setFrequency(voice, static_cast<std::uint32_t>(s->frequency));
}

// Also takes a half-built record from a failed load: the record starts zeroed, so voices and PCM
// not yet made are null and skipped.
void FreeSound(SoundData* s) {
  for (void*& voice : s->voices) {
    if (!voice) continue;
    g_sound.ops->stopBuffer(voice);
    g_sound.ops->release(voice);
    voice = nullptr;
  }
  if (s->pcm) FreeTracked(s->pcm);
  FreeTracked(s);
}

// The sound's data into its first buffer; duplicates share that memory.
SoundBufferResult WriteSound(const SoundData* s, void* voice) {
  return WriteSoundBuffer(voice, 0, s->pcm, s->bytes, s->format.bitsPerSample);
}

int LoadSound(const char* fileName, const void* bytes, std::int32_t size, int fromMemory) {
  if (!g_sound.object) return -1;
  SoundDecoder decoder{};
  if (OpenSoundDecoderFor(fileName, bytes, size, fromMemory, &decoder) != 0) return -1;
  auto* s = static_cast<SoundData*>(PELTO_ALLOC_ZEROED(sizeof(SoundData)));
  if (!s) {
    CloseSoundDecoder(&decoder);
    return WriteLog("メモリの確保に失敗しました in LoadSound\n");
  }
  // Copied now because closing the decoder below clears its format.
  s->format = decoder.format;
  s->volume = kSoundVolumeMax;
  const int decoded = DecodeWholeSound(&decoder, &s->pcm, &s->bytes);
  CloseSoundDecoder(&decoder);
  if (decoded != 0) {
    FreeSound(s);
    return -1;
  }
  // The focus setting is read only here, so a later change affects sounds loaded afterwards, not
  // this one.
  const std::uint32_t flags =
      kSoundBufferStatic | (g_sound.globalFocus ? kSoundBufferGlobalFocus : 0);
  s->voices[0] = g_sound.ops->createBuffer(g_sound.object, &s->format, s->bytes, flags);
  if (!s->voices[0]) {
    FreeSound(s);
    return WriteLog("サウンドバッファの作成に失敗しました\n");
  }
  if (WriteSound(s, s->voices[0]) != kSoundBufferOk) {
    FreeSound(s);
    return WriteLog("サウンドバッファへの書き込みに失敗しました\n");
  }
  // The handle comes last, so every earlier failure needs only FreeSound and no caller sees an
  // unfinished sound.
  const int handle = AddHandleRecord(&g_sound.sounds, s);
  if (handle == -1) {
    FreeSound(s);
    return WriteLog("サウンドハンドルの表に空きがありません\n");
  }
  return handle;
}

// The voice a new play takes: one that is silent (or lost: the play restores it), else a new
// duplicate, else the one that started first. -1 when none can be had.
int ChooseVoice(SoundData* s) {
  int oldest = -1;
  for (int i = 0; i < kSoundVoices; ++i) {
    void*& voice = s->voices[i];
    if (!voice) {
      voice = g_sound.ops->duplicateBuffer(g_sound.object, s->voices[0]);
      if (voice) return i;
      // A failed duplicate only skips this slot; the scan goes on and can still fall back on a
      // playing voice.
      continue;
    }
    if (g_sound.ops->isPlaying(voice) != 1) return i;
    // Start numbers grow with each play, so the smallest is the oldest: of playing voices numbered
    // 7, 5 and 6, the one with 5 is cut off.
    if (oldest == -1 || s->voiceStarts[i] < s->voiceStarts[oldest]) oldest = i;
  }
  return oldest;
}

// Plays a voice from its start; a lost buffer is restored and written again first.
int PlayVoice(SoundData* s, int i, int loop) {
  void* voice = s->voices[i];
  // The chosen voice may still be playing, and playing it again would not rewind it, so it is
  // stopped and its cursor set to 0 first.
  g_sound.ops->stopBuffer(voice);
  g_sound.ops->setPlayCursor(voice, 0);
  ApplySettings(s, voice);
  SoundBufferResult played = g_sound.ops->play(voice, loop);
  // The write restores a lost buffer first.
  if (played == kSoundBufferLost && WriteSound(s, voice) == kSoundBufferOk)
    played = g_sound.ops->play(voice, loop);
  if (played != kSoundBufferOk) return WriteLog("サウンドの再生に失敗しました\n");
  // Numbered only after the play succeeded; ChooseVoice compares these numbers.
  s->voiceStarts[i] = ++s->starts;
  s->voiceLooping[i] = loop;
  return 0;
}

template <typename Apply>
int ForEachVoice(SoundData* s, Apply apply) {
  for (void* voice : s->voices)
    if (voice) apply(voice);
  return 0;
}

}  // namespace

int LoadSoundFromFileBody(const char* fileName) {
  if (!fileName) return -1;
  return LoadSound(fileName, nullptr, 0, 0);
}

int LoadSoundFromMemoryBody(const void* bytes, int size) {
  if (!bytes || size <= 0) return -1;
  return LoadSound(nullptr, bytes, size, 1);
}

int StartSoundBody(int sound, int loop) {
  SoundData* s = FindSound(sound);
  if (!s) return -1;
  const int voice = ChooseVoice(s);
  if (voice == -1) return WriteLog("サウンドの再生に失敗しました\n");
  if (PlayVoice(s, voice, loop != 0) != 0) return -1;
  g_sound.lastPlayedSound = sound;
  return 0;
}

int StopSoundBody(int sound) {
  SoundData* s = FindSound(sound);
  if (!s) return -1;
  for (int i = 0; i < kSoundVoices; ++i) {
    if (s->voices[i]) g_sound.ops->stopBuffer(s->voices[i]);
    // Without this, RecoverLostSounds would start a stopped loop again once its buffer was lost.
    s->voiceLooping[i] = 0;
  }
  return 0;
}

int GetSoundStateBody(int sound) {
  SoundData* s = FindSound(sound);
  if (!s) return -1;
  // Compared with 1 because a lost buffer gives a different result and counts as not playing.
  for (void* voice : s->voices)
    if (voice && g_sound.ops->isPlaying(voice) == 1) return 1;
  return 0;
}

int SetSoundVolumeBody(int sound, int volume) {
  SoundData* s = FindSound(sound);
  if (!s || volume < 0 || volume > kSoundVolumeMax) return -1;
  // Stored before the voices are set, as the record is what later duplicates and plays take their
  // volume from.
  s->volume = volume;
  return ForEachVoice(
      s, [s](void* voice) { g_sound.ops->setVolume(voice, VolumeToAttenuation(s->volume)); });
}

int SetSoundPanBody(int sound, int pan) {
  SoundData* s = FindSound(sound);
  if (!s || pan < -kSoundPanMax || pan > kSoundPanMax) return -1;
  s->pan = pan;
  return ForEachVoice(s,
                      [s](void* voice) { g_sound.ops->setPan(voice, PanToAttenuation(s->pan)); });
}

int SetSoundFrequencyBody(int sound, int frequency) {
  SoundData* s = FindSound(sound);
  // 0 passes as the original rate; anything else must lie within 100 to 100000.
  if (!s || (frequency != 0 && (frequency < kMinFrequency || frequency > kMaxFrequency))) return -1;
  s->frequency = frequency;
  return ForEachVoice(s, [s](void* voice) {
    g_sound.ops->setFrequency(voice, static_cast<std::uint32_t>(s->frequency));
  });
}

int DeleteSoundBody(int sound) {
  if (!FindSound(sound)) return -1;
  // The record leaves the table before it is freed, so the handle never leads to freed memory.
  FreeSound(RemoveHandleRecord(&g_sound.sounds, sound));
  if (g_sound.lastPlayedSound == sound) g_sound.lastPlayedSound = -1;
  return 0;
}

int DeleteAllSoundsBody() {
  if (!g_sound.object) return -1;
  // Each step removes the handle being visited, so ForEachHandle must allow removal during its
  // walk.
  ForEachHandle(&g_sound.sounds, [](int handle) { DeleteSoundBody(handle); });
  return 0;
}

int SetSoundGlobalFocusBody(int on) {
  g_sound.globalFocus = on != 0;
  return 0;
}

void RecoverLostSounds() {
  if (!g_sound.object) return;
  ForEachHandle(&g_sound.sounds, [](int handle) {
    SoundData* s = GetHandleRecord(&g_sound.sounds, handle);
    for (int i = 0; i < kSoundVoices; ++i) {
      // Only looping voices are restarted here; a lost one-shot stays silent until a new play
      // restores it. The PCM is kept for the sound's whole life because both paths write it again.
      if (s->voices[i] && s->voiceLooping[i])
        ReplayLostLoop(s->voices[i], s->pcm, s->bytes, s->format.bitsPerSample);
    }
  });
}
