// Decodes arbitrary bytes from a memory stream as the sound kind PELTO_FUZZ_SOUND_KIND names
// ("WAVE" for the RIFF reader and both of its sample forms, "VORBIS" for the Ogg Vorbis path
// through the library's stream callbacks, "CHAIN" for OpenSoundDecoder, which tries the kinds in
// turn), reads every frame in pieces, seeks back into the middle and reads again, decodes the
// whole sound at once as the sound effects do (DecodeWholeSound), and closes. Checks: a refusal
// leaves nothing allocated, the decoder empty and the stream open; reads never give more frames
// than asked or run past the frame count; a WAV file's frames after the seek are those the first
// read gave there, and after a seek to the start all of them; the whole sound is its frame
// count's bytes, those reads in pieces from the start give when they give every frame, or a
// refusal that keeps nothing; after closing, every tracked block is back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "core/stream.h"
#include "fuzz_input.h"
#include "sound/sound_decoder.h"

namespace {

bool IsKind(const char* kind) { return std::strcmp(PELTO_FUZZ_SOUND_KIND, kind) == 0; }

int OpenKind(SoundDecoder* decoder) {
  if (IsKind("WAVE")) return OpenWaveDecoder(decoder);
  if (IsKind("VORBIS")) return OpenVorbisDecoder(decoder);
  const int opened = OpenSoundDecoder(decoder->functions, decoder->stream, decoder);
  FuzzCheck(opened == 0 || opened == -1);
  return opened;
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

// The whole sound in one block, checked against a read in pieces from a seek to the start, as
// every user of a decoder reads (libvorbisfile decodes a damaged file's first pass after opening
// differently from a pass after a seek to the start).
void CheckWholeSound(SoundDecoder* decoder, const std::vector<std::uint8_t>& firstPass,
                     std::uint32_t piece) {
  if (SeekSoundFrame(decoder, 0) != 0) return;
  const std::vector<std::uint8_t> again = ReadToEnd(decoder, piece);
  if (IsKind("WAVE")) FuzzCheck(again == firstPass);
  const std::int32_t blocks = g_tracker.blockCount;
  void* pcm = nullptr;
  std::uint32_t bytes = 0;
  if (DecodeWholeSound(decoder, &pcm, &bytes) != 0) {
    FuzzCheck(pcm == nullptr && bytes == 0 && g_tracker.blockCount == blocks);
    return;
  }
  FuzzCheck(pcm != nullptr && g_tracker.blockCount == blocks + 1);
  FuzzCheck(bytes == std::uint64_t{decoder->frameCount} * decoder->format.blockAlign);
  FuzzCheck(decoder->position == decoder->frameCount);
  if (again.size() == bytes) FuzzCheck(std::memcmp(again.data(), pcm, bytes) == 0);
  FreeTracked(pcm);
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
  const std::uint32_t piece = 1 + choice.Below(1200);
  const std::vector<std::uint8_t> whole = ReadToEnd(&decoder, piece);
  const std::uint32_t middle = decoder.frameCount / 2;
  if (SeekSoundFrame(&decoder, middle) == 0) {
    const std::vector<std::uint8_t> tail = ReadToEnd(&decoder, 997);
    // A WAV file read whole gives, from the middle on, what a seek to the middle gives.
    const std::size_t from = static_cast<std::size_t>(middle) * decoder.format.blockAlign;
    if (IsKind("WAVE") && whole.size() >= from + tail.size())
      FuzzCheck(std::memcmp(whole.data() + from, tail.data(), tail.size()) == 0);
  }
  FuzzCheck(SeekSoundFrame(&decoder, decoder.frameCount + 1) == -1);
  CheckWholeSound(&decoder, whole, piece);
  CloseSoundDecoder(&decoder);
  FuzzCheck(g_tracker.blockCount == blocks);
  return 0;
}
