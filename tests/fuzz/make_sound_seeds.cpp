// Writes the seed corpora of the sound fuzz targets into OUT_DIR/fuzz_sound_wave and
// OUT_DIR/fuzz_sound_vorbis: small WAV files in each sample form and chunk order, and short Ogg
// Vorbis files, made here so that nothing binary is kept in the tree. Usage: make_sound_seeds OUT
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "sound_files.h"

namespace {

void Write(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// An IMA ADPCM fmt chunk: 4-bit codes in blocks of `blockAlign` bytes.
Bytes AdpcmFormat(std::uint16_t channels, std::uint16_t blockAlign) {
  Bytes body = FormatBody(0x11, channels, 8000, 4, blockAlign);
  PutLe16(&body, 2);
  PutLe16(&body, static_cast<std::uint16_t>((blockAlign - 4 * channels) * 2 / channels + 1));
  return body;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sound_seeds OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path wave = std::filesystem::path(argv[1]) / "fuzz_sound_wave";
  const std::filesystem::path vorbis = std::filesystem::path(argv[1]) / "fuzz_sound_vorbis";
  std::filesystem::create_directories(wave);
  std::filesystem::create_directories(vorbis);
  const std::vector<std::int16_t> mono = Tone(500, 8000, 1, 200);
  const std::vector<std::int16_t> stereo = Tone(500, 8000, 2, 150, 9000, 700);
  Write(wave / "mono16.wav", PcmWave(mono, 1, 8000));
  Write(wave / "stereo16.wav", PcmWave(stereo, 2, 8000));
  Bytes eight;
  for (std::int16_t s : mono) eight.push_back(static_cast<std::uint8_t>((s >> 8) + 128));
  Write(wave / "mono8_data_first.wav", RiffFile({{"LIST", Bytes{'I', 'N', 'F', 'O', 1}},
                                                 {"data", eight},
                                                 {"fmt ", PcmFormatBody(1, 8000, 8)}}));
  Bytes codes(2 * 36);
  for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<std::uint8_t>(i * 37);
  Bytes fact;
  PutLe32(&fact, 120);
  Write(wave / "adpcm_mono.wav",
        RiffFile({{"fmt ", AdpcmFormat(1, 36)}, {"fact", fact}, {"data", codes}}));
  Write(wave / "adpcm_stereo.wav", RiffFile({{"fmt ", AdpcmFormat(2, 72)}, {"data", codes}}));
  Write(vorbis / "mono.ogg", OggVorbis(Tone(440, 8000, 1, 2000), 1, 8000, 0.0f));
  Write(vorbis / "stereo.ogg", OggVorbis(Tone(300, 11025, 2, 1500, 9000, 600), 2, 11025, 0.0f));
  return 0;
}
