// Decodes arbitrary bytes from a memory stream as the sound kind PELTO_FUZZ_SOUND_KIND names
// ("WAVE" for the RIFF reader and both of its sample forms, "VORBIS" for the Ogg Vorbis path
// through the library's stream callbacks), reads every frame in pieces, seeks back into the
// middle and reads again, and closes. Checks: a refusal leaves nothing allocated and the
// decoder empty; reads never give more frames than asked or run past the frame count; a WAV
// file's frames after the seek are those the first read gave there; after closing, every
// tracked block is back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "core/stream.h"
#include "fuzz_input.h"
#include "sound/sound_decoder.h"

namespace {

int OpenKind(SoundDecoder* decoder) {
  if (std::strcmp(PELTO_FUZZ_SOUND_KIND, "WAVE") == 0) return OpenWaveDecoder(decoder);
  return OpenVorbisDecoder(decoder);
}

// Reads from the decoder's position to its end in pieces of `piece` frames; the bytes read.
std::vector<std::uint8_t> ReadToEnd(SoundDecoder* decoder, std::uint32_t piece) {
  const std::size_t frameBytes = decoder->format.blockAlign;
  std::vector<std::uint8_t> read;
  std::vector<std::uint8_t> buffer(piece * frameBytes);
  for (;;) {
    const std::uint32_t before = decoder->position;
    const std::int32_t got = ReadSoundFrames(decoder, buffer.data(), piece);
    FuzzCheck(got >= -1 && got <= static_cast<std::int32_t>(piece));
    FuzzCheck(decoder->position <= decoder->frameCount);
    if (got <= 0) return read;
    FuzzCheck(decoder->position == before + static_cast<std::uint32_t>(got));
    read.insert(read.end(), buffer.begin(), buffer.begin() + got * frameBytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::int32_t blocks = g_tracker.blockCount;
  const StreamFunctions* functions = GetMemoryStreamFunctions();
  void* stream = OpenMemoryStream(data, static_cast<std::int32_t>(size));
  if (!stream) return 0;
  SoundDecoder decoder{};
  decoder.functions = functions;
  decoder.stream = stream;
  if (OpenKind(&decoder) != 0) {
    FuzzCheck(decoder.state == nullptr && decoder.kind == kSoundDecoderNone);
    FuzzCheck(g_tracker.blockCount == blocks + 1);  // the stream's own record
    functions->close(stream);
    FuzzCheck(g_tracker.blockCount == blocks);
    return 0;
  }
  FuzzCheck(decoder.format.formatTag == kWaveFormatPcm);
  FuzzCheck(decoder.format.channels == 1 || decoder.format.channels == 2);
  FuzzCheck(decoder.format.bitsPerSample == 8 || decoder.format.bitsPerSample == 16);
  FuzzCheck(decoder.format.blockAlign ==
            decoder.format.channels * decoder.format.bitsPerSample / 8);
  FuzzCheck(decoder.frameCount > 0);
  // The last byte of the input chooses the piece size: reads across every block boundary.
  FuzzInput choice(size > 0 ? data + size - 1 : data, size > 0 ? 1 : 0);
  const std::vector<std::uint8_t> whole = ReadToEnd(&decoder, 1 + choice.Below(1200));
  const std::uint32_t middle = decoder.frameCount / 2;
  if (SeekSoundFrame(&decoder, middle) == 0) {
    const std::vector<std::uint8_t> tail = ReadToEnd(&decoder, 997);
    // A WAV file read whole gives, from the middle on, what a seek to the middle gives.
    const std::size_t from = static_cast<std::size_t>(middle) * decoder.format.blockAlign;
    if (std::strcmp(PELTO_FUZZ_SOUND_KIND, "WAVE") == 0 && whole.size() >= from + tail.size())
      FuzzCheck(std::memcmp(whole.data() + from, tail.data(), tail.size()) == 0);
  }
  FuzzCheck(SeekSoundFrame(&decoder, decoder.frameCount + 1) == -1);
  CloseSoundDecoder(&decoder);
  FuzzCheck(g_tracker.blockCount == blocks);
  return 0;
}
