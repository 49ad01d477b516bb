// WAV files: a RIFF reader of our own that walks the chunks in any order and checks every size
// against the stream, then PCM (8 and 16 bit) handed out as it is, or IMA ADPCM decoded a block
// at a time into 16-bit PCM.
#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "sound/sound_decoder.h"
#include "sound/wave_format.h"

namespace {

constexpr std::uint16_t kWaveFormatImaAdpcm = 0x0011;
constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

struct WaveState {
  std::uint32_t dataOffset;   // stream position of the first data byte
  std::uint32_t blockBytes;   // bytes of one encoded block (one frame for PCM)
  std::uint32_t blockFrames;  // frames in a full block (1 for PCM)
  std::uint32_t blockCount;   // blocks in the data (the last may be partial for ADPCM)
  std::uint32_t lastBlockBytes;
  int adpcm;
  std::uint32_t cachedBlock;  // the block decoded into `frames`, or kNoBlock
  std::uint8_t* encoded;      // blockBytes bytes
  std::int16_t* frames;       // blockFrames × channels samples
};
constexpr std::uint32_t kNoBlock = 0xFFFFFFFFu;

std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

bool ReadAt(const SoundDecoder* d, std::uint32_t offset, void* out, std::uint32_t bytes) {
  if (d->functions->seek(d->stream, static_cast<std::int32_t>(offset), kStreamSeekSet) != 0)
    return false;
  return d->functions->read(out, 1, bytes, d->stream) == bytes;
}

bool ReadForWalk(void* context, std::uint32_t offset, void* out, std::uint32_t bytes) {
  return ReadAt(static_cast<const SoundDecoder*>(context), offset, out, bytes);
}

std::uint32_t StreamSize(const SoundDecoder* d) {
  if (d->functions->seek(d->stream, 0, kStreamSeekEnd) != 0) return 0;
  const std::int32_t size = d->functions->tell(d->stream);
  return size < 0 ? 0 : static_cast<std::uint32_t>(size);
}

int Refuse(const char* message) { return WriteLog(message); }

// Turns the fmt chunk and the data chunk's place into the decoder's format and state.
int Describe(SoundDecoder* d, const WaveChunks& chunks, WaveState* state) {
  const PcmFormat& f = chunks.format.fields;
  std::uint16_t tag = f.formatTag;
  if (tag == kWaveFormatExtensible) tag = chunks.format.subFormat;
  if (tag != kWaveFormatPcm && tag != kWaveFormatImaAdpcm) {
    WriteLogFormat("扱えない WAVE の形式です (形式番号:0x%04x)", tag);
    return -1;
  }
  if (f.channels < 1 || f.channels > 2) {
    WriteLogFormat("扱えない WAVE のチャンネル数です (%u)", f.channels);
    return -1;
  }
  if (f.samplesPerSecond < kSoundMinRate || f.samplesPerSecond > kSoundMaxRate) {
    WriteLogFormat("扱えない WAVE のサンプリングレートです (%u Hz)", f.samplesPerSecond);
    return -1;
  }
  std::memset(state, 0, sizeof *state);
  state->dataOffset = chunks.dataOffset;
  state->cachedBlock = kNoBlock;
  if (tag == kWaveFormatPcm) {
    if ((f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
        f.blockAlign != f.channels * f.bitsPerSample / 8) {
      WriteLogFormat("扱えない WAVE のサンプル形式です (%u bit, ブロック %u バイト)",
                     f.bitsPerSample, f.blockAlign);
      return -1;
    }
    state->blockBytes = f.blockAlign;
    state->blockFrames = 1;
    state->blockCount = chunks.dataBytes / f.blockAlign;
    d->frameCount = state->blockCount;
  } else {
    // IMA ADPCM: per channel a 4-byte header (the first sample and the step index), then groups
    // of 4 bytes per channel, each byte two 4-bit codes.
    const std::uint32_t headerBytes = 4u * f.channels;
    if (f.bitsPerSample != 4 || f.blockAlign <= headerBytes ||
        (f.blockAlign - headerBytes) % headerBytes != 0) {
      WriteLogFormat("扱えない IMA ADPCM のブロックです (%u バイト)", f.blockAlign);
      return -1;
    }
    state->adpcm = 1;
    state->blockBytes = f.blockAlign;
    state->blockFrames = (f.blockAlign - headerBytes) * 2 / f.channels + 1;
    state->blockCount = chunks.dataBytes / f.blockAlign;
    std::uint32_t frames = state->blockCount * state->blockFrames;
    const std::uint32_t rest = chunks.dataBytes % f.blockAlign;
    state->lastBlockBytes = f.blockAlign;
    if (rest >= headerBytes) {  // a short last block: its headers and its whole groups of codes
      frames += (rest - headerBytes) / headerBytes * 8 + 1;
      state->lastBlockBytes = rest;
      ++state->blockCount;
    }
    // The fact chunk, when present, tells how many frames the last block really holds.
    if (chunks.factFrames != kNoFactChunk && chunks.factFrames < frames) frames = chunks.factFrames;
    d->frameCount = frames;
  }
  d->format = {kWaveFormatPcm,
               f.channels,
               f.samplesPerSecond,
               0,
               0,
               static_cast<std::uint16_t>(state->adpcm ? 16 : f.bitsPerSample)};
  d->format.blockAlign =
      static_cast<std::uint16_t>(d->format.channels * d->format.bitsPerSample / 8);
  d->format.bytesPerSecond = d->format.samplesPerSecond * d->format.blockAlign;
  return 0;
}

// One IMA ADPCM block into state->frames; -1 when it cannot be read.
int DecodeAdpcmBlock(SoundDecoder* d, WaveState* s, std::uint32_t block) {
  if (s->cachedBlock == block) return 0;
  const std::uint32_t bytes = block + 1 == s->blockCount ? s->lastBlockBytes : s->blockBytes;
  if (!ReadAt(d, s->dataOffset + block * s->blockBytes, s->encoded, bytes)) return -1;
  const int channels = d->format.channels;
  std::memset(s->frames, 0, s->blockFrames * channels * sizeof(std::int16_t));
  for (int c = 0; c < channels; ++c) {
    const std::uint8_t* header = s->encoded + 4 * c;
    AdpcmChannel state{static_cast<std::int16_t>(Le16(header)), header[2]};
    if (state.index > 88) state.index = 88;
    s->frames[c] = state.predictor;
    // After the headers, each channel takes 4 bytes (8 samples) in turn.
    std::uint32_t frame = 1;
    for (std::uint32_t group = 4u * channels; group + 4 * channels <= bytes;
         group += 4u * channels) {
      const std::uint8_t* codes = s->encoded + group + 4 * c;
      for (int i = 0; i < 8 && frame < s->blockFrames; ++i, ++frame) {
        const int code = (codes[i / 2] >> ((i & 1) * 4)) & 0xF;
        s->frames[frame * channels + c] = DecodeAdpcmCode(&state, code);
      }
    }
  }
  s->cachedBlock = block;
  return 0;
}

WaveState* State(SoundDecoder* d) { return static_cast<WaveState*>(d->state); }

}  // namespace

int OpenWaveDecoder(SoundDecoder* d) {
  const std::uint32_t size = StreamSize(d);
  std::uint8_t head[12];
  if (size < 4 || !ReadAt(d, 0, head, 4) || std::memcmp(head, "RIFF", 4) != 0)
    return kSoundNotThisKind;
  if (size < 12 || !ReadAt(d, 0, head, 12)) return Refuse("RIFF ヘッダが途中で切れています\n");
  if (std::memcmp(head + 8, "WAVE", 4) != 0) return kSoundNotThisKind;

  WaveChunks chunks{};
  const WaveChunkResult walked = FindWaveChunks(Le32(head + 4), size, ReadForWalk, d, &chunks);
  if (walked != kWaveChunksFound) return Refuse(WaveChunkMessage(walked));

  WaveState state{};
  if (Describe(d, chunks, &state) != 0) return -1;
  if (d->frameCount == 0) return Refuse("WAVE ファイルに音のデータがありません\n");
  auto* record = static_cast<WaveState*>(PELTO_ALLOC_ZEROED(sizeof(WaveState)));
  if (!record) return Refuse("メモリの確保に失敗しました in OpenWaveDecoder\n");
  *record = state;
  if (state.adpcm) {
    record->encoded = static_cast<std::uint8_t*>(PELTO_ALLOC(state.blockBytes));
    record->frames = static_cast<std::int16_t*>(
        PELTO_ALLOC(state.blockFrames * d->format.channels * sizeof(std::int16_t)));
  }
  d->kind = kSoundDecoderWave;
  d->state = record;
  if (state.adpcm && (!record->encoded || !record->frames)) {
    CloseWaveDecoder(d);
    return Refuse("メモリの確保に失敗しました in OpenWaveDecoder\n");
  }
  return 0;
}

std::int32_t ReadWaveFrames(SoundDecoder* d, void* out, std::uint32_t frames) {
  WaveState* s = State(d);
  const std::uint32_t left = d->frameCount - d->position;
  if (frames > left) frames = left;
  if (frames == 0) return 0;
  const std::uint32_t frameBytes = d->format.blockAlign;
  if (!s->adpcm) {
    if (!ReadAt(d, s->dataOffset + d->position * frameBytes, out, frames * frameBytes))
      return WriteLog("WAVE ファイルのデータを読めませんでした\n");
  } else {
    auto* to = static_cast<std::uint8_t*>(out);
    for (std::uint32_t done = 0; done < frames;) {
      const std::uint32_t at = d->position + done;
      if (DecodeAdpcmBlock(d, s, at / s->blockFrames) != 0)
        return WriteLog("WAVE ファイルのデータを読めませんでした\n");
      const std::uint32_t inBlock = at % s->blockFrames;
      std::uint32_t take = s->blockFrames - inBlock;
      if (take > frames - done) take = frames - done;
      std::memcpy(to + done * frameBytes, s->frames + inBlock * d->format.channels,
                  take * frameBytes);
      done += take;
    }
  }
  d->position += frames;
  return static_cast<std::int32_t>(frames);
}

int SeekWaveFrame(SoundDecoder* d, std::uint32_t frame) {
  if (frame > d->frameCount) return -1;
  d->position = frame;
  return 0;
}

void CloseWaveDecoder(SoundDecoder* d) {
  WaveState* s = State(d);
  if (!s) return;
  if (s->encoded) FreeTracked(s->encoded);
  if (s->frames) FreeTracked(s->frames);
  FreeTracked(s);
  d->state = nullptr;
}
