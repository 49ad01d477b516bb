// Sound decoders: WAV (PCM and IMA ADPCM) and Ogg Vorbis, read through the library's streams, so
// a sound can come from a file on disk or from bytes in memory. A decoder hands out PCM sample
// frames (8-bit unsigned or 16-bit signed, mono or stereo) in order and can go back to any frame.
// Platform-free.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/stream.h"
#include "sound/sound_caps.h"

// The sample rates accepted: what a sound buffer can take.
constexpr std::uint32_t kSoundMinRate = 100;
constexpr std::uint32_t kSoundMaxRate = 200000;

enum SoundDecoderKind : int {
  kSoundDecoderNone = 0,
  kSoundDecoderWave = 1,
  kSoundDecoderVorbis = 2,
};

struct SoundDecoder {
  SoundDecoderKind kind;
  PcmFormat format;          // what ReadSoundFrames gives: always PCM
  std::uint32_t frameCount;  // sample frames in the whole sound
  std::uint32_t position;    // the next frame ReadSoundFrames gives
  // The stream the decoder reads and owns; CloseSoundDecoder closes it.
  const StreamFunctions* functions;
  void* stream;
  void* state;  // the kind's own record (tracked memory), or null
};

// Decodes the stream from its start. On success the decoder owns the stream and 0 is returned;
// on failure one log line says why, nothing allocated is kept, the stream is left open for the
// caller and -1 is returned.
int OpenSoundDecoder(const StreamFunctions* functions, void* stream, SoundDecoder* decoder);
// Opens a file (fromMemory 0) or bytes in memory (fromMemory 1, which must outlive the decoder)
// and decodes it; the stream is closed again on failure.
int OpenSoundDecoderFor(const char* fileName, const void* bytes, std::int32_t size, int fromMemory,
                        SoundDecoder* decoder);
// Up to `frames` frames into `out` (frames × blockAlign bytes). Returns the frames written: fewer
// only at the end of the sound; -1 when the data turns out broken (logged).
std::int32_t ReadSoundFrames(SoundDecoder* decoder, void* out, std::uint32_t frames);
// The next read starts at `frame` (at most frameCount). 0, or -1.
int SeekSoundFrame(SoundDecoder* decoder, std::uint32_t frame);
// Releases the kind's record and closes the stream; the decoder is cleared.
void CloseSoundDecoder(SoundDecoder* decoder);

// The whole sound as one tracked block of PCM (`*bytes` long). 0, or -1 (logged) with nothing
// kept. The decoder stays open, at its end.
int DecodeWholeSound(SoundDecoder* decoder, void** pcm, std::uint32_t* bytes);

// Each kind alone, as OpenSoundDecoder tries them: 0 when open, kSoundNotThisKind (nothing
// logged) when the stream is not of the kind at all, -1 with a log line when it is but cannot be
// played.
constexpr int kSoundNotThisKind = 1;
int OpenWaveDecoder(SoundDecoder* decoder);
int OpenVorbisDecoder(SoundDecoder* decoder);
std::int32_t ReadWaveFrames(SoundDecoder* decoder, void* out, std::uint32_t frames);
std::int32_t ReadVorbisFrames(SoundDecoder* decoder, void* out, std::uint32_t frames);
int SeekWaveFrame(SoundDecoder* decoder, std::uint32_t frame);
int SeekVorbisFrame(SoundDecoder* decoder, std::uint32_t frame);
void CloseWaveDecoder(SoundDecoder* decoder);
void CloseVorbisDecoder(SoundDecoder* decoder);
