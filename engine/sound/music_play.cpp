#include "sound/music_play.h"

#include <cstdint>
#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "sound/sound_buffer.h"
#include "sound/sound_levels.h"
#include "sound/sound_system.h"

namespace {

MusicData* FindMusic(int music) {
  if (!g_sound.object) return nullptr;
  return GetHandleRecord(&g_sound.music, music);
}

void FreeMusic(MusicData* m) {
  if (m->buffer) {
    g_sound.ops->stopBuffer(m->buffer);
    g_sound.ops->release(m->buffer);
  }
  CloseSoundDecoder(&m->decoder);
  if (m->bytes) FreeTracked(m->bytes);
  FreeTracked(m);
}

// Fills one part of the buffer from the decoder: a looped music starts again at its end, any
// other goes on with silence, its end marked in the ring.
void FillPart(MusicData* m, std::uint8_t* to, std::uint32_t bytes) {
  const std::uint32_t frameBytes = m->decoder.format.blockAlign;
  std::uint32_t done = 0;
  bool startedOver = false;  // and nothing read since: a decoder that gives nothing ends the loop
  while (done < bytes) {
    if (m->ring.dataEnd == kMusicNoEnd && bytes - done >= frameBytes) {
      const std::int32_t got = ReadSoundFrames(&m->decoder, to + done, (bytes - done) / frameBytes);
      if (got > 0) {
        done += static_cast<std::uint32_t>(got) * frameBytes;
        m->ring.written += static_cast<std::uint32_t>(got) * frameBytes;
        startedOver = false;
        continue;
      }
      if (got == 0 && m->looping && !startedOver && SeekSoundFrame(&m->decoder, 0) == 0) {
        startedOver = true;
        continue;
      }
      MarkMusicRingEnd(&m->ring);  // the end of the data, or data that cannot be read
    }
    // Silence after the end. (The ring asks for whole frames only; a part too short for one
    // would be silenced here too, rather than read.)
    std::memset(to + done, SilenceByte(m->decoder.format.bitsPerSample), bytes - done);
    m->ring.written += bytes - done;
    done = bytes;
  }
}

enum RefillResult { kRefilled, kRefillLost, kRefillFailed };

// Writes every free byte of the ring.
RefillResult Refill(MusicData* m) {
  RingSpan spans[2];
  const int count = FreeMusicRingSpans(&m->ring, spans);
  for (int i = 0; i < count; ++i) {
    // A span never crosses the buffer's end, so the lock gives one part.
    void* parts[2] = {};
    std::uint32_t partBytes[2] = {};
    const SoundBufferResult locked =
        g_sound.ops->lock(m->buffer, spans[i].offset, spans[i].bytes, &parts[0], &partBytes[0],
                          &parts[1], &partBytes[1]);
    if (locked == kSoundBufferLost) return kRefillLost;
    if (locked != kSoundBufferOk) return kRefillFailed;
    // A lock that gives less than asked is written in whole frames, so that the ring stays in
    // step with the device; the rest waits for the next refill.
    std::uint32_t bytes = partBytes[0] < spans[i].bytes ? partBytes[0] : spans[i].bytes;
    bytes -= bytes % m->ring.frameBytes;
    FillPart(m, static_cast<std::uint8_t*>(parts[0]), bytes);
    g_sound.ops->unlock(m->buffer, parts[0], bytes, parts[1], 0);
    if (bytes < spans[i].bytes) return kRefillFailed;
  }
  return kRefilled;
}

// The music's bytes from the start of the play to where the device stands. The stream holds
// the file from startFrame to its end, then (looped) the whole file again and again.
std::uint64_t PlayedFrames(const MusicData* m) {
  return MusicRingPlayedData(&m->ring) / m->decoder.format.blockAlign;
}

// The frame the device plays now (or will play first).
std::uint32_t CurrentFrame(const MusicData* m) {
  const std::uint32_t total = m->decoder.frameCount;
  const std::uint64_t frame = m->startFrame + PlayedFrames(m);
  if (frame < total) return static_cast<std::uint32_t>(frame);
  if (total == 0 || MusicRingFinished(&m->ring)) return total;
  return static_cast<std::uint32_t>(frame % total);
}

// The ring position where the pass the device plays ends, and the next one starts over.
std::uint64_t PassEnd(const MusicData* m) {
  const std::uint64_t total = m->decoder.frameCount;
  const std::uint64_t first = total - m->startFrame;  // the frames of the first pass
  const std::uint64_t played = PlayedFrames(m);
  const std::uint64_t passes = played < first ? 0 : (played - first) / total + 1;
  return (first + passes * total) * m->decoder.format.blockAlign + m->ring.stale;
}

// A new loop flag for a music that plays or is paused. Looped no more, it ends where the pass
// that plays ends, though the ring may hold the next pass already; looped again after its end
// was written, the start follows that end instead of silence.
void ChangeLooping(MusicData* m, int looping) {
  if (m->looping == looping || m->decoder.frameCount == 0) return;
  m->looping = looping;
  MusicRing& ring = m->ring;
  if (!looping) {
    const std::uint64_t end = PassEnd(m);
    if (end < ring.written) {
      ring.written = end;
      MarkMusicRingEnd(&ring);
    }
  } else if (ring.dataEnd != kMusicNoEnd && !MusicRingFinished(&ring) &&
             SeekSoundFrame(&m->decoder, 0) == 0) {
    ring.written = ring.dataEnd;
    ring.dataEnd = kMusicNoEnd;
  }
  // What the ring now offers again is written at once: the device may reach it before the next
  // update. A buffer found lost is primed by the update, or by the start of a paused music.
  Refill(m);
}

// Starts the buffer over from `frame`: the ring emptied and written whole, the play cursor at
// its start. A lost buffer is restored first. False when it cannot be written (a restore that
// fails now may hold later).
bool Prime(MusicData* m, std::uint32_t frame) {
  g_sound.ops->stopBuffer(m->buffer);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (SeekSoundFrame(&m->decoder, frame) != 0) return false;
    m->startFrame = frame;
    ResetMusicRing(&m->ring, m->ring.bytes, m->ring.frameBytes);
    g_sound.ops->setPlayCursor(m->buffer, 0);
    const RefillResult written = Refill(m);
    if (written == kRefilled) return true;
    if (written == kRefillFailed || g_sound.ops->restore(m->buffer) != 0) return false;
  }
  return false;
}

// The frame a music whose buffer lost its memory goes on from: the one that was playing.
std::uint32_t ResumeFrame(const MusicData* m) {
  const std::uint32_t frame = CurrentFrame(m);
  return frame < m->decoder.frameCount ? frame : 0;
}

// Plays the buffer from where it stands. A paused music's buffer may have lost its memory
// meanwhile: it is written anew from where the music paused first.
int Play(MusicData* m) {
  SoundBufferResult played = g_sound.ops->play(m->buffer, 1);
  if (played == kSoundBufferLost && Prime(m, ResumeFrame(m)))
    played = g_sound.ops->play(m->buffer, 1);
  if (played != kSoundBufferOk) {
    m->state = kMusicStopped;
    return WriteLog("ミュージックの再生に失敗しました\n");
  }
  m->state = kMusicPlaying;
  return 0;
}

void Halt(MusicData* m) {
  g_sound.ops->stopBuffer(m->buffer);
  m->state = kMusicStopped;
  m->startFrame = 0;
}

int LoadMusic(const char* fileName, const void* bytes, int size, int fromMemory) {
  if (!g_sound.object) return -1;
  auto* m = static_cast<MusicData*>(PELTO_ALLOC_ZEROED(sizeof(MusicData)));
  if (!m) return WriteLog("メモリの確保に失敗しました in LoadMusic\n");
  if (fromMemory) {
    m->bytes = PELTO_ALLOC(static_cast<std::size_t>(size));
    if (!m->bytes) {
      FreeTracked(m);
      return WriteLog("メモリの確保に失敗しました in LoadMusic\n");
    }
    std::memcpy(m->bytes, bytes, static_cast<std::size_t>(size));
  }
  if (OpenSoundDecoderFor(fileName, m->bytes, size, fromMemory, &m->decoder) != 0) {
    FreeMusic(m);
    return -1;
  }
  const PcmFormat& format = m->decoder.format;
  const std::uint32_t ringBytes = kMusicBufferSeconds * format.samplesPerSecond * format.blockAlign;
  ResetMusicRing(&m->ring, ringBytes, format.blockAlign);
  m->volume = kSoundVolumeMax;
  m->buffer = g_sound.ops->createBuffer(g_sound.object, &format, ringBytes,
                                        g_sound.globalFocus ? kSoundBufferGlobalFocus : 0);
  if (!m->buffer) {
    FreeMusic(m);
    return WriteLog("ミュージック用サウンドバッファの作成に失敗しました\n");
  }
  const int handle = AddHandleRecord(&g_sound.music, m);
  if (handle == -1) {
    FreeMusic(m);
    return WriteLog("ミュージックハンドルの表に空きがありません\n");
  }
  return handle;
}

}  // namespace

int LoadMusicFromFileBody(const char* fileName) {
  if (!fileName) return -1;
  return LoadMusic(fileName, nullptr, 0, 0);
}

int LoadMusicFromMemoryBody(const void* bytes, int size) {
  if (!bytes || size <= 0) return -1;
  return LoadMusic(nullptr, bytes, size, 1);
}

int StartMusicBody(int music, int loop) {
  MusicData* m = FindMusic(music);
  if (!m) return -1;
  if (m->state == kMusicPlaying) {
    ChangeLooping(m, loop != 0);
    return 0;
  }
  if (m->state == kMusicPaused) ChangeLooping(m, loop != 0);
  m->looping = loop != 0;
  if (g_sound.playingMusic != music) {
    if (MusicData* other = FindMusic(g_sound.playingMusic)) Halt(other);
    g_sound.playingMusic = music;
  }
  if (m->state == kMusicStopped && !Prime(m, m->startFrame)) {
    g_sound.playingMusic = -1;
    return WriteLog("ミュージックの再生に失敗しました\n");
  }
  g_sound.ops->setVolume(m->buffer, VolumeToAttenuation(m->volume));
  return Play(m);
}

int EndMusicPlayBody(int music) {
  MusicData* m = FindMusic(music);
  if (!m) return -1;
  Halt(m);
  if (g_sound.playingMusic == music) g_sound.playingMusic = -1;
  return 0;
}

int PauseMusicBody(int music) {
  MusicData* m = FindMusic(music);
  if (!m) return -1;
  if (m->state != kMusicPlaying) return 0;
  g_sound.ops->stopBuffer(m->buffer);
  m->state = kMusicPaused;
  return 0;
}

int GetMusicStateBody(int music) {
  MusicData* m = FindMusic(music);
  if (!m) return -1;
  return m->state == kMusicPlaying ? 1 : 0;
}

int GetMusicPositionBody(int music) {
  MusicData* m = FindMusic(music);
  if (!m) return -1;
  const std::uint32_t frame = m->state == kMusicStopped ? m->startFrame : CurrentFrame(m);
  const std::uint64_t milliseconds =
      static_cast<std::uint64_t>(frame) * 1000 / m->decoder.format.samplesPerSecond;
  return milliseconds > INT32_MAX ? INT32_MAX : static_cast<int>(milliseconds);
}

int SeekMusicBody(int music, int milliseconds) {
  MusicData* m = FindMusic(music);
  if (!m || milliseconds < 0) return -1;
  std::uint64_t frame =
      static_cast<std::uint64_t>(milliseconds) * m->decoder.format.samplesPerSecond / 1000;
  if (frame > m->decoder.frameCount) frame = m->decoder.frameCount;
  const bool playing = m->state == kMusicPlaying;
  g_sound.ops->stopBuffer(m->buffer);
  m->state = kMusicStopped;
  m->startFrame = static_cast<std::uint32_t>(frame);
  if (!playing) return 0;
  if (!Prime(m, m->startFrame)) return WriteLog("ミュージックの再生に失敗しました\n");
  return Play(m);
}

int SetMusicVolumeBody(int music, int volume) {
  MusicData* m = FindMusic(music);
  if (!m || volume < 0 || volume > kSoundVolumeMax) return -1;
  m->volume = volume;
  g_sound.ops->setVolume(m->buffer, VolumeToAttenuation(volume));
  return 0;
}

int DeleteMusicBody(int music) {
  if (!FindMusic(music)) return -1;
  FreeMusic(RemoveHandleRecord(&g_sound.music, music));
  if (g_sound.playingMusic == music) g_sound.playingMusic = -1;
  return 0;
}

int DeleteAllMusicBody() {
  if (!g_sound.object) return -1;
  ForEachHandle(&g_sound.music, [](int handle) { DeleteMusicBody(handle); });
  g_sound.playingMusic = -1;
  return 0;
}

void UpdateMusic() {
  MusicData* m = FindMusic(g_sound.playingMusic);
  if (!m || m->state != kMusicPlaying) return;
  // A lost buffer has stopped; its cursor and memory are not to be trusted.
  const int status = g_sound.ops->isPlaying(m->buffer);
  if (status != kSoundBufferLost) {
    const std::int32_t cursor = g_sound.ops->playCursor(m->buffer);
    if (cursor < 0) return;
    AdvanceMusicRing(&m->ring, static_cast<std::uint32_t>(cursor));
    if (MusicRingFinished(&m->ring)) {
      EndMusicPlayBody(g_sound.playingMusic);
      return;
    }
    const RefillResult written = Refill(m);
    // A buffer that stands still while the music plays was restored but not yet written whole:
    // it starts once it is.
    if (written == kRefilled && status == 0) g_sound.ops->play(m->buffer, 1);
    if (written != kRefillLost) return;  // a lock that failed is tried again next frame
  }
  // The buffer's memory was lost: it goes on from the frame that was playing. The restore fails
  // while another application keeps the device; it is tried again every frame until it holds.
  if (Prime(m, ResumeFrame(m))) g_sound.ops->play(m->buffer, 1);
}
