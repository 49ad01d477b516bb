// Music: long pieces streamed from their decoder through a looping device buffer that the
// per-frame update refills. One music plays at a time: starting one halts the one that played.
// Platform-free over the sound operations; every body runs under the library lock and returns
// -1 when sound is off or the handle is not a live music.
#pragma once
#include <cstdint>

#include "core/handle.h"
#include "sound/music_ring.h"
#include "sound/sound_decoder.h"

// Seconds of sound the streaming buffer holds: the lead the refills keep ahead of the device,
// far more than the 17 ms between two frames of the keeper thread.
constexpr std::uint32_t kMusicBufferSeconds = 2;

enum MusicState : int {
  kMusicStopped = 0,
  kMusicPlaying = 1,
  kMusicPaused = 2,
};

struct MusicData {
  HandleRecordHeader header;
  SoundDecoder decoder;
  void* bytes;  // a music from memory: the caller's bytes, copied (tracked); else null
  void* buffer;
  MusicRing ring;
  MusicState state;
  int looping;
  std::uint32_t startFrame;  // the frame the ring's first byte holds
  int volume;                // 0..255
};

// A music from a WAV or Ogg Vorbis file, or from such a file's bytes (copied). The handle, or -1
// (logged) with nothing kept.
int LoadMusicFromFileBody(const char* fileName);
int LoadMusicFromMemoryBody(const void* bytes, int size);
// Plays it (after a pause: from where it paused; else from its position, the start unless
// sought), once or looped; another music that plays is halted. Playing already: only the loop
// flag changes.
int StartMusicBody(int music, int loop);
// Stops it; the next start begins at the start.
int EndMusicPlayBody(int music);
// Stops it where it is; the next start goes on from there.
int PauseMusicBody(int music);
// 1 while it plays, else 0 (paused counts as not playing).
int GetMusicStateBody(int music);
// The place it plays (or will play from) in milliseconds from its start.
int GetMusicPositionBody(int music);
// Moves to `milliseconds` from the start (clamped to its length); a playing music goes on from
// there.
int SeekMusicBody(int music, int milliseconds);
int SetMusicVolumeBody(int music, int volume);  // 0..255
int DeleteMusicBody(int music);
// The per-frame refill of the playing music, and its end when it is not looped.
void UpdateMusic();
