// Ogg Vorbis through libvorbisfile, which reads the library's stream through callbacks of ours.
// Output is 16-bit PCM; every link of a chained file must keep the first link's channels and
// rate. A file cut short is refused at open: its last page must be whole and end the stream.
#include <vorbis/vorbisfile.h>

#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "sound/ogg_pages.h"
#include "sound/sound_decoder.h"

namespace {

// The stream travels with the state, which vorbisfile reads through: the decoder record itself
// may be copied after it was opened.
struct VorbisState {
  OggVorbis_File file;
  const StreamFunctions* functions;
  void* stream;
  int link;  // the link the last read came from
};

VorbisState* State(SoundDecoder* d) { return static_cast<VorbisState*>(d->state); }

std::size_t ReadCallback(void* out, std::size_t size, std::size_t count, void* source) {
  auto* d = static_cast<VorbisState*>(source);
  return d->functions->read(out, size, count, d->stream);
}
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* d = static_cast<VorbisState*>(source);
  if (offset < INT32_MIN || offset > INT32_MAX) return -1;
  const int origin = whence == SEEK_CUR   ? kStreamSeekCurrent
                     : whence == SEEK_END ? kStreamSeekEnd
                                          : kStreamSeekSet;
  return d->functions->seek(d->stream, static_cast<std::int32_t>(offset), origin) == 0 ? 0 : -1;
}
long TellCallback(void* source) {
  auto* d = static_cast<VorbisState*>(source);
  return d->functions->tell(d->stream);
}
// The stream belongs to the decoder, not to vorbisfile.
const ov_callbacks kCallbacks = {ReadCallback, SeekCallback, nullptr, TellCallback};

// Whether the stream's last bytes are a whole page that ends the stream.
bool EndsWithLastPage(SoundDecoder* d) {
  if (d->functions->seek(d->stream, 0, kStreamSeekEnd) != 0) return false;
  const std::int32_t size = d->functions->tell(d->stream);
  if (size <= 0) return false;
  const std::uint32_t tailBytes = static_cast<std::uint32_t>(size) < kOggLongestPage
                                      ? static_cast<std::uint32_t>(size)
                                      : kOggLongestPage;
  auto* tail = static_cast<std::uint8_t*>(PELTO_ALLOC(tailBytes));
  if (!tail) return false;
  const bool read = d->functions->seek(d->stream, size - static_cast<std::int32_t>(tailBytes),
                                       kStreamSeekSet) == 0 &&
                    d->functions->read(tail, 1, tailBytes, d->stream) == tailBytes;
  const bool ends = read && OggTailEndsStream(tail, tailBytes);
  FreeTracked(tail);
  return ends;
}

int Refuse(SoundDecoder* d, VorbisState* state, const char* message) {
  if (state) {
    ov_clear(&state->file);
    FreeTracked(state);
  }
  d->state = nullptr;
  return WriteLog(message);
}

}  // namespace

int OpenVorbisDecoder(SoundDecoder* d) {
  std::uint8_t magic[4];
  if (d->functions->seek(d->stream, 0, kStreamSeekSet) != 0 ||
      d->functions->read(magic, 1, 4, d->stream) != 4 || std::memcmp(magic, "OggS", 4) != 0)
    return kSoundNotThisKind;
  if (!EndsWithLastPage(d)) return Refuse(d, nullptr, "Ogg ストリームが途中で切れています\n");
  d->functions->seek(d->stream, 0, kStreamSeekSet);
  auto* state = static_cast<VorbisState*>(PELTO_ALLOC_ZEROED(sizeof(VorbisState)));
  if (!state) return WriteLog("メモリの確保に失敗しました in OpenVorbisDecoder\n");
  state->functions = d->functions;
  state->stream = d->stream;
  if (ov_open_callbacks(state, &state->file, nullptr, 0, kCallbacks) != 0) {
    FreeTracked(state);
    return WriteLog("Ogg Vorbis ストリームを開けませんでした\n");
  }
  const vorbis_info* info = ov_info(&state->file, 0);
  if (!info || info->channels < 1 || info->channels > 2)
    return Refuse(d, state, "扱えない Ogg Vorbis のチャンネル数です\n");
  if (info->rate < static_cast<long>(kSoundMinRate) ||
      info->rate > static_cast<long>(kSoundMaxRate))
    return Refuse(d, state, "扱えない Ogg Vorbis のサンプリングレートです\n");
  for (long link = 1; link < ov_streams(&state->file); ++link) {
    const vorbis_info* other = ov_info(&state->file, static_cast<int>(link));
    if (!other || other->channels != info->channels || other->rate != info->rate)
      return Refuse(d, state, "Ogg Vorbis の途中で形式が変わっています\n");
  }
  const ogg_int64_t frames = ov_pcm_total(&state->file, -1);
  if (frames <= 0 || frames > static_cast<ogg_int64_t>(UINT32_MAX))
    return Refuse(d, state, "Ogg Vorbis の長さが分かりません\n");
  d->kind = kSoundDecoderVorbis;
  d->state = state;
  d->frameCount = static_cast<std::uint32_t>(frames);
  const auto channels = static_cast<std::uint16_t>(info->channels);
  d->format = {kWaveFormatPcm,
               channels,
               static_cast<std::uint32_t>(info->rate),
               static_cast<std::uint32_t>(info->rate) * channels * 2u,
               static_cast<std::uint16_t>(channels * 2),
               16};
  return 0;
}

std::int32_t ReadVorbisFrames(SoundDecoder* d, void* out, std::uint32_t frames) {
  VorbisState* s = State(d);
  const std::uint32_t left = d->frameCount - d->position;
  if (frames > left) frames = left;
  const std::uint32_t frameBytes = d->format.blockAlign;
  auto* to = static_cast<char*>(out);
  std::uint32_t done = 0;
  while (done < frames) {
    const std::uint32_t want = (frames - done) * frameBytes;
    const long got =
        ov_read(&s->file, to + done * frameBytes,
                want > 0x10000000u ? 0x10000000 : static_cast<int>(want), 0, 2, 1, &s->link);
    if (got == OV_HOLE) continue;  // a gap in the data, which goes on after it
    if (got == 0) return WriteLog("Ogg Vorbis ストリームが途中で終わっています\n");
    if (got < 0 || got % frameBytes != 0)
      return WriteLog("Ogg Vorbis ストリームのデータが壊れています\n");
    done += static_cast<std::uint32_t>(got) / frameBytes;
  }
  d->position += frames;
  return static_cast<std::int32_t>(frames);
}

int SeekVorbisFrame(SoundDecoder* d, std::uint32_t frame) {
  if (frame > d->frameCount) return -1;
  if (ov_pcm_seek(&State(d)->file, frame) != 0) return -1;
  d->position = frame;
  return 0;
}

void CloseVorbisDecoder(SoundDecoder* d) {
  VorbisState* s = State(d);
  if (!s) return;
  ov_clear(&s->file);
  FreeTracked(s);
  d->state = nullptr;
}
