// Writing into a device buffer through the sound operations: a buffer's bytes are locked, copied
// or silenced, and unlocked, with a lost buffer restored once on the way. Platform-free.
#pragma once
#include <cstdint>

#include "sound/sound_system.h"

// The byte value of silence: unsigned 8-bit samples are silent at their middle value.
inline int SilenceByte(int bitsPerSample) { return bitsPerSample == 8 ? 0x80 : 0; }

// `bytes` bytes of `data` from `offset` (wrapping), or silence in the buffer's sample size
// (`bitsPerSample` 8 or 16) when data is null. A buffer found lost is restored and the write
// tried once more; kSoundBufferLost then means the restore did not hold (the caller writes the
// rest of its data again once it has restored the buffer's whole contents); kSoundBufferFailed,
// a lock that failed or gave less than `bytes`.
SoundBufferResult WriteSoundBuffer(void* buffer, std::uint32_t offset, const void* data,
                                   std::uint32_t bytes, int bitsPerSample);
// A looping buffer that lost its memory: restored, written again from its start (as
// WriteSoundBuffer writes) and looped on. Nothing for a buffer that was not lost; a restore that
// does not hold (while another application keeps the device) is tried again on the next call.
void ReplayLostLoop(void* buffer, const void* data, std::uint32_t bytes, int bitsPerSample);
