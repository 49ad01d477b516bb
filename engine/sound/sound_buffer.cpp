/*
 * Copies sound data, or silence, into a device buffer by locking, filling and unlocking it. A
 * write that finds the buffer lost restores it and runs once more, and the loop recovery builds on
 * that same write before it starts the buffer again.
 */
#include "sound/sound_buffer.h"

#include <cstring>

namespace {

SoundBufferResult WriteOnce(void* buffer, std::uint32_t offset, const void* data,
                            std::uint32_t bytes, int bitsPerSample) {
  void* parts[2] = {};
  std::uint32_t partBytes[2] = {};
  const SoundBufferResult locked =
      g_sound.ops->lock(buffer, offset, bytes, &parts[0], &partBytes[0], &parts[1], &partBytes[1]);
  if (locked != kSoundBufferOk) return locked;
  std::uint32_t done = 0;
  for (int i = 0; i < 2; ++i) {
    // The second part stays null unless the range wraps: 200 bytes at offset 300 of a 400-byte
    // buffer come as 100 and 100.
    if (!parts[i]) continue;
    if (partBytes[i] > bytes - done) partBytes[i] = bytes - done;
    if (data)
      std::memcpy(parts[i], static_cast<const std::uint8_t*>(data) + done, partBytes[i]);
    else
      std::memset(parts[i], SilenceByte(bitsPerSample), partBytes[i]);
    done += partBytes[i];
  }
  g_sound.ops->unlock(buffer, parts[0], partBytes[0], parts[1], partBytes[1]);
  // A lock that gave less than asked leaves the rest unwritten.
  return done == bytes ? kSoundBufferOk : kSoundBufferFailed;
}

}  // namespace

SoundBufferResult WriteSoundBuffer(void* buffer, std::uint32_t offset, const void* data,
                                   std::uint32_t bytes, int bitsPerSample) {
  const SoundBufferResult written = WriteOnce(buffer, offset, data, bytes, bitsPerSample);
  if (written != kSoundBufferLost) return written;
  // Restoring brings back the memory, not its contents, so the whole write is repeated.
  if (g_sound.ops->restore(buffer) != 0) return kSoundBufferLost;
  return WriteOnce(buffer, offset, data, bytes, bitsPerSample);
}

void ReplayLostLoop(void* buffer, const void* data, std::uint32_t bytes, int bitsPerSample) {
  if (g_sound.ops->isPlaying(buffer) != kSoundBufferLost) return;
  if (WriteSoundBuffer(buffer, 0, data, bytes, bitsPerSample) == kSoundBufferOk)
    g_sound.ops->play(buffer, 1);
}
