// The sound decoders over memory streams: the RIFF walk with chunks in every order and every
// size, PCM and IMA ADPCM samples, Ogg Vorbis through the library's stream callbacks, and the bad
// files each refused with one line and nothing left allocated.
#include "sound/sound_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "log_fixture.h"
#include "sound/ogg_pages.h"
#include "sound/wave_format.h"
#include "sound_files.h"
#include "tracked_memory_mark.h"

namespace {

using Lines = std::vector<std::string>;

class SoundDecoderTest : public LogFileTest {
 protected:
  // Opens the bytes as a sound: 0 and the decoder filled, or -1.
  int Open(const Bytes& file) {
    bytes_ = file;
    return OpenSoundDecoderFor(nullptr, bytes_.data(), static_cast<std::int32_t>(bytes_.size()), 1,
                               &decoder_);
  }
  // Every frame, read in pieces of `piece` frames.
  Bytes ReadAll(std::uint32_t piece = 1000) {
    Bytes out(static_cast<std::size_t>(decoder_.frameCount) * decoder_.format.blockAlign);
    std::uint32_t at = 0;
    while (at < decoder_.frameCount) {
      const std::int32_t got =
          ReadSoundFrames(&decoder_, out.data() + at * decoder_.format.blockAlign, piece);
      EXPECT_GT(got, 0);
      if (got <= 0) break;
      at += static_cast<std::uint32_t>(got);
    }
    EXPECT_EQ(ReadSoundFrames(&decoder_, out.data(), piece), 0);
    return out;
  }
  void TearDown() override {
    CloseSoundDecoder(&decoder_);
    LogFileTest::TearDown();
  }
  Bytes bytes_;
  SoundDecoder decoder_{};
};

// Ascending 16-bit samples, so that a sample out of place shows.
std::vector<std::int16_t> Ramp(std::size_t count) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(i * 7 - 3000);
  return samples;
}

TEST_F(SoundDecoderTest, ChunksAreFoundInAnyOrderWithPaddingAndUnknownChunksSkipped) {
  const Bytes data = SampleBytes(Ramp(10));  // 5 stereo frames
  const RiffChunk format{"fmt ", PcmFormatBody(2, 22050, 16)};
  const RiffChunk dataChunk{"data", data};
  const RiffChunk odd{"LIST", Bytes{1, 2, 3}};  // 3 bytes and a pad byte
  const RiffChunk fact{"fact", Bytes{5, 0, 0, 0}};
  // The extensible form: the common fields, cbSize 22, the valid bits, the channel mask, and a
  // sub-format GUID that starts with the PCM tag.
  Bytes extensible = FormatBody(0xFFFE, 2, 22050, 16, 4);
  PutLe16(&extensible, 22);
  PutLe16(&extensible, 16);
  PutLe32(&extensible, 3);
  PutLe16(&extensible, 1);
  extensible.resize(40, 0x11);
  const struct {
    const char* name;
    std::vector<RiffChunk> chunks;
    std::int64_t riffSize = -1;
  } cases[] = {
      {"fmt data", {format, dataChunk}},
      {"extensible fmt", {{"fmt ", extensible}, dataChunk}},
      {"RIFF size past the file's end", {format, dataChunk}, 1 << 20},
      {"data fmt", {dataChunk, format}},
      {"odd chunk first", {odd, format, odd, dataChunk}},
      {"fact between", {format, fact, dataChunk}},
      {"longer fmt",
       {{"fmt ",
         [] {
           Bytes b = PcmFormatBody(2, 22050, 16);
           b.insert(b.end(), {0, 0, 9});  // cbSize and a stray odd byte
           return b;
         }()},
        dataChunk}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Open(RiffFile(c.chunks, c.riffSize)), 0);
    EXPECT_EQ(decoder_.kind, kSoundDecoderWave);
    EXPECT_EQ(decoder_.format.channels, 2);
    EXPECT_EQ(decoder_.format.samplesPerSecond, 22050u);
    EXPECT_EQ(decoder_.format.bitsPerSample, 16);
    EXPECT_EQ(decoder_.format.blockAlign, 4);
    EXPECT_EQ(decoder_.format.bytesPerSecond, 88200u);
    EXPECT_EQ(decoder_.frameCount, 5u);
    EXPECT_EQ(ReadAll(2), data);
    CloseSoundDecoder(&decoder_);
  }
  EXPECT_TRUE(ReadLogLines().empty());
}

TEST_F(SoundDecoderTest, PcmFramesComeOutAsStoredAndSeeksGoToAnyFrame) {
  const struct { std::uint16_t channels, bits; } cases[] = {{1, 8}, {2, 8}, {1, 16}, {2, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.channels << " channels, " << c.bits << " bits");
    // 101 frames, and a partial one where a frame has more than a byte.
    const std::size_t frameBytes = c.channels * c.bits / 8;
    Bytes data(frameBytes * 101 + (frameBytes > 1 ? 1 : 0));
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13);
    ASSERT_EQ(Open(RiffFile({{"fmt ", PcmFormatBody(c.channels, 8000, c.bits)}, {"data", data}})),
              0);
    EXPECT_EQ(decoder_.frameCount, 101u);
    EXPECT_EQ(decoder_.format.bitsPerSample, c.bits);
    const Bytes all = ReadAll(7);
    EXPECT_EQ(all, Bytes(data.begin(), data.begin() + frameBytes * 101));
    ASSERT_EQ(SeekSoundFrame(&decoder_, 60), 0);
    Bytes piece(frameBytes * 3);
    ASSERT_EQ(ReadSoundFrames(&decoder_, piece.data(), 3), 3);
    EXPECT_EQ(piece, Bytes(all.begin() + 60 * frameBytes, all.begin() + 63 * frameBytes));
    EXPECT_EQ(SeekSoundFrame(&decoder_, 101), 0);
    EXPECT_EQ(ReadSoundFrames(&decoder_, piece.data(), 3), 0);
    EXPECT_EQ(SeekSoundFrame(&decoder_, 102), -1);
    CloseSoundDecoder(&decoder_);
  }
}

// The IMA ADPCM step, from the published tables: each code moves the sample by a fraction of the
// step and the step index along the index table.
TEST(AdpcmTest, CodesMoveTheSampleAndTheStepIndexByTheTables) {
  const struct {
    std::int16_t predictor;
    std::uint8_t index;
    int code;
    std::int16_t sample;
    std::uint8_t nextIndex;
  } cases[] = {
      {0, 0, 0, 0, 0},            // step 7: 7 >> 3 = 0
      {0, 0, 7, 11, 8},           // 0 + 1 + 3 + 7
      {0, 0, 15, -11, 8},         // the sign bit
      {100, 10, 4, 121, 12},      // step 19: 2 + 19
      {32760, 88, 7, 32767, 88},  // clamped at the top, index stays at 88
      {-32760, 88, 15, -32768, 88},
      {0, 1, 3, 7, 0},  // step 8: 1 + 2 + 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.predictor << " " << int(c.index) << " " << c.code);
    AdpcmChannel channel{c.predictor, c.index};
    EXPECT_EQ(DecodeAdpcmCode(&channel, c.code), c.sample);
    EXPECT_EQ(channel.index, c.nextIndex);
  }
}

// IMA ADPCM blocks: per channel a header (the first sample, the step index), then 4 bytes of
// each channel in turn, low nibble first. Decoded here with the step alone as the reference.
// The file ends with a short block.
TEST_F(SoundDecoderTest, AdpcmBlocksDecodeChannelByChannelWithAShortLastBlock) {
  for (std::uint16_t channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const std::uint16_t blockAlign = static_cast<std::uint16_t>(4 * channels + 8 * channels);
    const std::uint32_t blockFrames = 8 * 2 + 1;  // two groups of 8 codes, and the header's
    Bytes data;
    std::vector<std::int16_t> expected;
    // Two whole blocks and a short one with one group.
    for (int block = 0; block < 3; ++block) {
      const int groups = block < 2 ? 2 : 1;
      std::vector<std::vector<std::int16_t>> perChannel(channels);
      Bytes header, body;
      std::vector<Bytes> codes(channels);
      for (int c = 0; c < channels; ++c) {
        AdpcmChannel state{static_cast<std::int16_t>(1000 * (block + 1) - 500 * c),
                           static_cast<std::uint8_t>(20 + 5 * c + block)};
        PutLe16(&header, static_cast<std::uint16_t>(state.predictor));
        header.push_back(state.index);
        header.push_back(0);
        perChannel[c].push_back(state.predictor);
        for (int i = 0; i < 8 * groups; ++i) {
          const int code = (i * 5 + c * 3 + block) & 0xF;
          if (i % 2 == 0) {
            codes[c].push_back(static_cast<std::uint8_t>(code));
          } else {
            codes[c].back() |= static_cast<std::uint8_t>(code << 4);
          }
          perChannel[c].push_back(DecodeAdpcmCode(&state, code));
        }
      }
      for (int g = 0; g < groups; ++g)
        for (int c = 0; c < channels; ++c)
          body.insert(body.end(), codes[c].begin() + 4 * g, codes[c].begin() + 4 * g + 4);
      data.insert(data.end(), header.begin(), header.end());
      data.insert(data.end(), body.begin(), body.end());
      // The short block ends with a partial group, which holds no whole sample of each channel
      // in turn and is not played.
      if (block == 2) data.insert(data.end(), {0x77, 0x77, 0x77});
      for (std::size_t f = 0; f < perChannel[0].size(); ++f)
        for (int c = 0; c < channels; ++c) expected.push_back(perChannel[c][f]);
    }
    Bytes format = FormatBody(0x11, channels, 11025, 4, blockAlign);
    PutLe16(&format, 2);
    PutLe16(&format, static_cast<std::uint16_t>(blockFrames));
    ASSERT_EQ(Open(RiffFile({{"fmt ", format}, {"data", data}})), 0);
    EXPECT_EQ(decoder_.format.bitsPerSample, 16);
    EXPECT_EQ(decoder_.frameCount, 2 * blockFrames + 9);
    EXPECT_EQ(ReadAll(5), SampleBytes(expected));
    // A seek into the middle of a block decodes that block again.
    ASSERT_EQ(SeekSoundFrame(&decoder_, blockFrames + 3), 0);
    std::vector<std::int16_t> piece(2 * channels);
    ASSERT_EQ(ReadSoundFrames(&decoder_, piece.data(), 2), 2);
    EXPECT_EQ(piece, std::vector<std::int16_t>(expected.begin() + (blockFrames + 3) * channels,
                                               expected.begin() + (blockFrames + 5) * channels));
    // A fact chunk shortens the last block to the frames it really holds, before the data or
    // after it.
    CloseSoundDecoder(&decoder_);
    Bytes fact;
    PutLe32(&fact, 2 * blockFrames + 4);
    ASSERT_EQ(Open(RiffFile({{"fmt ", format}, {"fact", fact}, {"data", data}})), 0);
    EXPECT_EQ(decoder_.frameCount, 2 * blockFrames + 4);
    CloseSoundDecoder(&decoder_);
    ASSERT_EQ(Open(RiffFile({{"fmt ", format}, {"data", data}, {"fact", fact}})), 0);
    EXPECT_EQ(decoder_.frameCount, 2 * blockFrames + 4);
    CloseSoundDecoder(&decoder_);
    // A last block of its headers alone holds their one sample of each channel.
    const Bytes headerOnly(data.begin(), data.begin() + 2 * blockAlign + 4 * channels);
    ASSERT_EQ(Open(RiffFile({{"fmt ", format}, {"data", headerOnly}})), 0);
    EXPECT_EQ(decoder_.frameCount, 2 * blockFrames + 1);
    EXPECT_EQ(ReadAll(7),
              SampleBytes(std::vector<std::int16_t>(
                  expected.begin(), expected.begin() + (2 * blockFrames + 1) * channels)));
    CloseSoundDecoder(&decoder_);
  }
}

// A block header's step index past the table's end (88) is taken as its end.
TEST_F(SoundDecoderTest, AdpcmStepIndexPastTheTableIsTakenAsItsLast) {
  Bytes block = {0x10, 0x00, 255, 0};  // the first sample 16, step index 255
  block.insert(block.end(), {0x37, 0x7B, 0x0F, 0xA1});
  Bytes format = FormatBody(0x11, 1, 8000, 4, 8);
  PutLe16(&format, 2);
  PutLe16(&format, 9);
  ASSERT_EQ(Open(RiffFile({{"fmt ", format}, {"data", block}})), 0);
  AdpcmChannel reference{16, 88};
  std::vector<std::int16_t> expected = {16};
  for (int i = 0; i < 8; ++i)
    expected.push_back(DecodeAdpcmCode(&reference, (block[4 + i / 2] >> ((i & 1) * 4)) & 0xF));
  EXPECT_EQ(ReadAll(), SampleBytes(expected));
}

TEST_F(SoundDecoderTest, OggVorbisDecodesThroughTheStreamToTheSamplesItWasMadeFrom) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    const std::vector<std::int16_t> tone = Tone(441, 44100, channels, 44100, 12000, 882);
    const Bytes file = OggVorbis(tone, channels, 44100);
    ASSERT_FALSE(file.empty());
    const TrackedMemoryMark mark;
    ASSERT_EQ(Open(file), 0);
    EXPECT_EQ(decoder_.kind, kSoundDecoderVorbis);
    EXPECT_EQ(decoder_.format.channels, channels);
    EXPECT_EQ(decoder_.format.samplesPerSecond, 44100u);
    EXPECT_EQ(decoder_.format.bitsPerSample, 16);
    EXPECT_EQ(decoder_.frameCount, 44100u);
    const Bytes all = ReadAll(4000);
    // Lossy, but close: the difference's energy is far below the tone's.
    double signal = 0, noise = 0;
    for (std::size_t i = 0; i < tone.size(); ++i) {
      const auto decoded = static_cast<std::int16_t>(all[2 * i] | (all[2 * i + 1] << 8));
      signal += double(tone[i]) * tone[i];
      noise += double(decoded - tone[i]) * (decoded - tone[i]);
    }
    EXPECT_LT(noise, signal / 1000) << "signal " << signal << " noise " << noise;
    // A seek lands on the same samples as reading through.
    ASSERT_EQ(SeekSoundFrame(&decoder_, 30000), 0);
    Bytes piece(100 * decoder_.format.blockAlign);
    ASSERT_EQ(ReadSoundFrames(&decoder_, piece.data(), 100), 100);
    const std::size_t at = 30000u * decoder_.format.blockAlign;
    EXPECT_EQ(piece, Bytes(all.begin() + at, all.begin() + at + piece.size()));
    CloseSoundDecoder(&decoder_);
    mark.ExpectReturned();
  }
}

TEST(OggPagesTest, OnlyAWholeLastPageWithTheEndFlagEndsTheStream) {
  const Bytes file = OggVorbis(Tone(300, 8000, 1, 8000), 1, 8000);
  ASSERT_GT(file.size(), 100u);
  EXPECT_TRUE(OggTailEndsStream(file.data(), static_cast<std::uint32_t>(file.size())));
  // Cut anywhere in the last page, or just before it.
  for (std::size_t cut : {std::size_t{1}, std::size_t{20}, std::size_t{60}})
    EXPECT_FALSE(OggTailEndsStream(file.data(), static_cast<std::uint32_t>(file.size() - cut)))
        << cut;
  Bytes noEnd = file;
  std::size_t last = noEnd.size() - 27;
  while (std::memcmp(noEnd.data() + last, "OggS", 4) != 0) --last;
  noEnd[last + 5] &= ~0x04;
  EXPECT_FALSE(OggTailEndsStream(noEnd.data(), static_cast<std::uint32_t>(noEnd.size())));
  EXPECT_FALSE(OggTailEndsStream(file.data(), 10));
}

// Each bad file is refused with its one line, and what was allocated for it is given back.
TEST_F(SoundDecoderTest, BadFilesAreRefusedWithOneLineAndNothingKept) {
  const Bytes good = PcmWave(Ramp(200), 2, 44100);
  Bytes zeroRate = RiffFile({{"fmt ", PcmFormatBody(2, 0, 16)}, {"data", SampleBytes(Ramp(8))}});
  const Bytes ogg = OggVorbis(Tone(441, 22050, 1, 22050), 1, 22050);
  Bytes adpcmFormat = FormatBody(0x11, 1, 8000, 4, 3);  // a block too short for its header
  const struct {
    const char* name;
    Bytes file;
    const char* line;
  } cases[] = {
      {"RIFF header cut short", Bytes(good.begin(), good.begin() + 9),
       "RIFF ヘッダが途中で切れています"},
      {"RIFF size below the form type", RiffFile({{"fmt ", PcmFormatBody(1, 8000, 8)}}, 2),
       "RIFF ヘッダの大きさが正しくありません"},
      {"RIFF size hiding the data chunk",
       RiffFile({{"fmt ", PcmFormatBody(1, 8000, 8)}, {"data", Bytes(10)}}, 4 + 24),
       "WAVE ファイルに data チャンクがありません"},
      {"no fmt chunk", RiffFile({{"data", Bytes(10)}}), "WAVE ファイルに fmt チャンクがありません"},
      {"fmt chunk too short", RiffFile({{"fmt ", Bytes(14)}, {"data", Bytes(10)}}),
       "WAVE ファイルの fmt チャンクが壊れています"},
      {"extensible fmt chunk without its sub-format",
       RiffFile({{"fmt ", FormatBody(0xFFFE, 1, 8000, 16, 2)}, {"data", Bytes(10)}}),
       "WAVE ファイルの fmt チャンクが壊れています"},
      {"data chunk longer than the file",
       RiffFile({{"fmt ", PcmFormatBody(1, 8000, 8)}, {"data", Bytes(10), 5000}}),
       "WAVE ファイルの data チャンクがファイルの終わりを越えています"},
      {"file cut inside the data", Bytes(good.begin(), good.end() - 100),
       "WAVE ファイルの data チャンクがファイルの終わりを越えています"},
      {"zero sample rate", zeroRate, "扱えない WAVE のサンプリングレートです (0 Hz)"},
      {"three channels", RiffFile({{"fmt ", FormatBody(1, 3, 8000, 16, 6)}, {"data", Bytes(12)}}),
       "扱えない WAVE のチャンネル数です (3)"},
      {"24-bit samples", RiffFile({{"fmt ", FormatBody(1, 1, 8000, 24, 3)}, {"data", Bytes(12)}}),
       "扱えない WAVE のサンプル形式です (24 bit, ブロック 3 バイト)"},
      {"block size not the frame's",
       RiffFile({{"fmt ", FormatBody(1, 2, 8000, 16, 2)}, {"data", Bytes(12)}}),
       "扱えない WAVE のサンプル形式です (16 bit, ブロック 2 バイト)"},
      {"compressed other than IMA ADPCM",
       RiffFile({{"fmt ", FormatBody(0x55, 2, 8000, 0, 1)}, {"data", Bytes(12)}}),
       "扱えない WAVE の形式です (形式番号:0x0055)"},
      {"IMA ADPCM block shorter than its header",
       RiffFile({{"fmt ", adpcmFormat}, {"data", Bytes(12)}}),
       "扱えない IMA ADPCM のブロックです (3 バイト)"},
      {"no sample data", RiffFile({{"fmt ", PcmFormatBody(1, 8000, 16)}, {"data", Bytes(1)}}),
       "WAVE ファイルに音のデータがありません"},
      {"Ogg stream stopping halfway", Bytes(ogg.begin(), ogg.begin() + ogg.size() / 2),
       "Ogg ストリームが途中で切れています"},
      {"Ogg pages without Vorbis",
       [] {
         Bytes page = {'O', 'g', 'g', 'S', 0, 0x06, 0, 0, 0, 0, 0, 0,   0,   0,   1,   0,  0,
                       0,   0,   0,   0,   0, 0,    0, 0, 0, 1, 5, 'h', 'e', 'l', 'l', 'o'};
         return page;
       }(),
       "Ogg Vorbis ストリームを開けませんでした"},
      {"not sound at all", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "音声ファイルの形式が分かりません"},
      {"empty", Bytes{}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLogFile();
    const TrackedMemoryMark mark;
    EXPECT_EQ(Open(c.file), -1);
    EXPECT_EQ(decoder_.kind, kSoundDecoderNone);
    if (*c.line) {
      EXPECT_EQ(ReadLogLines(), (Lines{std::string("T:") + c.line}));
    }
    mark.ExpectReturned();
  }
}

// A file that says it holds more than a sound may take is sent to the music side.
TEST_F(SoundDecoderTest, WholeSoundsDecodeIntoOneBlockAndTooLongOnesAreRefused) {
  const std::vector<std::int16_t> samples = Ramp(300);
  ASSERT_EQ(Open(PcmWave(samples, 1, 8000)), 0);
  const TrackedMemoryMark mark;
  void* pcm = nullptr;
  std::uint32_t bytes = 0;
  ASSERT_EQ(DecodeWholeSound(&decoder_, &pcm, &bytes), 0);
  EXPECT_EQ(Bytes(static_cast<std::uint8_t*>(pcm), static_cast<std::uint8_t*>(pcm) + bytes),
            SampleBytes(samples));
  FreeTracked(pcm);
  mark.ExpectReturned();
  decoder_.frameCount = 0x7FFFFFFF;  // as a lying length would say
  EXPECT_EQ(DecodeWholeSound(&decoder_, &pcm, &bytes), -1);
  mark.ExpectReturned();
}

}  // namespace
