// The decoder kinds tried in turn, the calls that go to the kind a decoder is of, and the
// whole-sound decode the sound effects use.
#include "sound/sound_decoder.h"

#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "core/text_encoding.h"

namespace {

// The most PCM a sound held whole in memory may take; longer pieces are music.
constexpr std::uint32_t kSoundMaxBytes = 128u << 20;

using KindOpener = int (*)(SoundDecoder*);
// An opener passes a stream on only by returning kSoundNotThisKind; any other failure ends the
// search.
constexpr KindOpener kKinds[] = {OpenWaveDecoder, OpenVorbisDecoder};

}  // namespace

int OpenSoundDecoder(const StreamFunctions* functions, void* stream, SoundDecoder* decoder) {
  for (KindOpener open : kKinds) {
    // Each kind starts from a cleared record, so nothing a refused kind stored reaches the next
    // one, and the caller's decoder stays untouched until one succeeds.
    SoundDecoder tried{};
    tried.functions = functions;
    tried.stream = stream;
    const int opened = open(&tried);
    if (opened == 0) {
      *decoder = tried;
      return 0;
    }
    if (opened != kSoundNotThisKind) return -1;  // recognised, and refused with its reason
  }
  return WriteLog("音声ファイルの形式が分かりません\n");
}

int OpenSoundDecoderFor(const char* fileName, const void* bytes, std::int32_t size, int fromMemory,
                        SoundDecoder* decoder) {
  const StreamFunctions* functions =
      fromMemory ? GetMemoryStreamFunctions() : GetFileStreamFunctions();
  void* stream = fromMemory ? OpenMemoryStream(bytes, size) : OpenFileStream(fileName);
  if (!stream) {
    char logName[kLogTextBufferSize];
    if (!fromMemory)
      WriteLogFormat("音声ファイル %s を開けませんでした",
                     fileName ? TextForLog(fileName, logName) : "");
    return -1;
  }
  if (OpenSoundDecoder(functions, stream, decoder) != 0) {
    // A failed OpenSoundDecoder leaves the stream with its caller, so it is closed here; after
    // success only CloseSoundDecoder may close it.
    functions->close(stream);
    return -1;
  }
  return 0;
}

std::int32_t ReadSoundFrames(SoundDecoder* decoder, void* out, std::uint32_t frames) {
  switch (decoder->kind) {
    case kSoundDecoderWave:
      return ReadWaveFrames(decoder, out, frames);
    case kSoundDecoderVorbis:
      return ReadVorbisFrames(decoder, out, frames);
    default:
      return -1;
  }
}

int SeekSoundFrame(SoundDecoder* decoder, std::uint32_t frame) {
  switch (decoder->kind) {
    case kSoundDecoderWave:
      return SeekWaveFrame(decoder, frame);
    case kSoundDecoderVorbis:
      return SeekVorbisFrame(decoder, frame);
    default:
      return -1;
  }
}

void CloseSoundDecoder(SoundDecoder* decoder) {
  if (decoder->kind == kSoundDecoderWave) CloseWaveDecoder(decoder);
  if (decoder->kind == kSoundDecoderVorbis) CloseVorbisDecoder(decoder);
  // The stream closes last, so the kind's own close still runs with it open.
  if (decoder->stream) decoder->functions->close(decoder->stream);
  // Clearing sets the kind to none and the stream to null, so a second close does nothing and
  // later reads or seeks return -1.
  std::memset(decoder, 0, sizeof *decoder);
}

int DecodeWholeSound(SoundDecoder* decoder, void** pcm, std::uint32_t* bytes) {
  // Multiplied in 64 bits, since a large frame count times blockAlign can pass 32 bits and slip
  // under the limit. At 44100 Hz in 16-bit stereo (176400 bytes a second) the limit is reached
  // after about 760 seconds.
  const std::uint64_t total =
      static_cast<std::uint64_t>(decoder->frameCount) * decoder->format.blockAlign;
  if (total == 0 || total > kSoundMaxBytes)
    return WriteLog(
        "音が長すぎるのでサウンドとして読み込めません (ミュージックで読み込んでください)\n");
  void* block = PELTO_ALLOC(static_cast<std::size_t>(total));
  if (!block) return WriteLog("メモリの確保に失敗しました in DecodeWholeSound\n");
  // The decoder may have been read already, so it goes back to frame 0. A sound that gives fewer
  // frames than frameCount fails as a whole. The cast holds because the size check above keeps
  // frameCount within 128 Mi.
  if (SeekSoundFrame(decoder, 0) != 0 || ReadSoundFrames(decoder, block, decoder->frameCount) !=
                                             static_cast<std::int32_t>(decoder->frameCount)) {
    FreeTracked(block);
    return -1;
  }
  *pcm = block;
  *bytes = static_cast<std::uint32_t>(total);
  return 0;
}
