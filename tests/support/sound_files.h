// Sound files made in the tests: RIFF files chunk by chunk (so a test can put chunks in any
// order, give any size or cut the file), tones as 16-bit samples, and Ogg Vorbis files encoded
// with libvorbisenc. Nothing binary is kept in the tree.
#pragma once
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline void PutLe16(Bytes* out, std::uint32_t v) {
  out->push_back(static_cast<std::uint8_t>(v));
  out->push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void PutLe32(Bytes* out, std::uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

// A chunk: its id, its body, and the size its header claims (the body's size unless set).
struct RiffChunk {
  std::string id;
  Bytes body;
  std::int64_t claimedSize = -1;
};

// The body of an fmt chunk of 16 bytes (or more, for the extensible form).
inline Bytes FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                        std::uint16_t bits, std::uint16_t blockAlign) {
  Bytes body;
  PutLe16(&body, tag);
  PutLe16(&body, channels);
  PutLe32(&body, rate);
  PutLe32(&body, rate * blockAlign);
  PutLe16(&body, blockAlign);
  PutLe16(&body, bits);
  return body;
}
inline Bytes PcmFormatBody(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  return FormatBody(1, channels, rate, bits, static_cast<std::uint16_t>(channels * bits / 8));
}

// "RIFF", the size (8 + every chunk unless set), "WAVE", then the chunks, each padded to an even
// size.
inline Bytes RiffFile(const std::vector<RiffChunk>& chunks, std::int64_t riffSize = -1) {
  Bytes body;
  for (const RiffChunk& chunk : chunks) {
    body.insert(body.end(), chunk.id.begin(), chunk.id.end());
    PutLe32(&body, static_cast<std::uint32_t>(chunk.claimedSize >= 0 ? chunk.claimedSize
                                                                     : chunk.body.size()));
    body.insert(body.end(), chunk.body.begin(), chunk.body.end());
    if (chunk.body.size() % 2) body.push_back(0);
  }
  Bytes file = {'R', 'I', 'F', 'F'};
  PutLe32(&file, static_cast<std::uint32_t>(riffSize >= 0 ? riffSize : body.size() + 4));
  file.insert(file.end(), {'W', 'A', 'V', 'E'});
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

inline Bytes SampleBytes(const std::vector<std::int16_t>& samples) {
  Bytes bytes;
  for (std::int16_t s : samples) PutLe16(&bytes, static_cast<std::uint16_t>(s));
  return bytes;
}

// A plain 16-bit PCM WAV of the samples (frames × channels, interleaved).
inline Bytes PcmWave(const std::vector<std::int16_t>& samples, std::uint16_t channels,
                     std::uint32_t rate) {
  return RiffFile({{"fmt ", PcmFormatBody(channels, rate, 16)}, {"data", SampleBytes(samples)}});
}

// A sine tone: `frames` frames at `rate`, the same on every channel unless `rightFrequency` is
// given for the second.
inline std::vector<std::int16_t> Tone(double frequency, std::uint32_t rate, int channels,
                                      std::uint32_t frames, double amplitude = 16000,
                                      double rightFrequency = 0) {
  std::vector<std::int16_t> samples;
  samples.reserve(static_cast<std::size_t>(frames) * channels);
  for (std::uint32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double f = (c == 1 && rightFrequency > 0) ? rightFrequency : frequency;
      samples.push_back(static_cast<std::int16_t>(
          std::lround(amplitude * std::sin(2 * std::numbers::pi * f * i / rate))));
    }
  }
  return samples;
}

// The samples as an Ogg Vorbis file (quality 0.0 to 1.0). Empty when the encoder refuses.
inline Bytes OggVorbis(const std::vector<std::int16_t>& samples, int channels, long rate,
                       float quality = 0.6f) {
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) return {};
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1234);
  Bytes file;
  ogg_page page;
  const auto writePages = [&](bool flush) {
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
      file.insert(file.end(), page.header, page.header + page.header_len);
      file.insert(file.end(), page.body, page.body + page.body_len);
    }
  };
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  writePages(true);
  const std::size_t frames = samples.size() / channels;
  constexpr std::size_t kChunk = 1024;
  for (std::size_t at = 0;; at += kChunk) {
    const std::size_t n = at >= frames ? 0 : (frames - at < kChunk ? frames - at : kChunk);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));  // 0: the end of the stream
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        writePages(false);
      }
    }
    if (n == 0) break;
  }
  writePages(true);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return file;
}
