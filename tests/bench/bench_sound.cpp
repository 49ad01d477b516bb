// The sound side's costs on the host. A minute of stereo music at 44100 Hz (two chirps) is
// written as WAV and encoded by oggenc, then:
// - "decode": the library's Ogg Vorbis path (the decoder over a file stream, 4096 frames a read)
//   against the same decode straight through libvorbisfile in this process (ov_fopen, ov_read of 16-bit little-endian samples 4096 frames at a time, as oggdec does
//   without its process start and output), best of three each, as seconds and the ratio
//   vorbisfile / pelto (above 1: the library is faster);
// - "refill": the music's per-frame update at the keeper thread's cadence (750 frames of sound a
//   frame, 17 ms) over a stand-in device buffer, as CPU milliseconds per second of music, for
//   the WAV and the Ogg file. The device's own lock and mixing are not in it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "bench_clock.h"
#include "core/log.h"
#include "sound/music_play.h"
#include "sound/sound_decoder.h"
#include "sound/sound_system.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;

double CpuNow() {
  timespec now;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

void PutLe(std::vector<char>* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>(value >> (8 * i)));
}

// Two chirps, one a channel, as a 16-bit stereo WAV file.
void WriteMusic(const std::string& path) {
  const std::uint32_t frames = kRate * kSeconds;
  std::vector<char> file = {'R', 'I', 'F', 'F'};
  PutLe(&file, 36 + frames * 4, 4);
  for (char c : std::string("WAVEfmt ")) file.push_back(c);
  PutLe(&file, 16, 4);
  PutLe(&file, 1, 2);
  PutLe(&file, 2, 2);
  PutLe(&file, kRate, 4);
  PutLe(&file, kRate * 4, 4);
  PutLe(&file, 4, 2);
  PutLe(&file, 16, 2);
  for (char c : std::string("data")) file.push_back(c);
  PutLe(&file, frames * 4, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const double t = double(i) / kRate;
    const double left = std::sin(2 * std::numbers::pi * (200 * t + 10 * t * t));
    const double right = std::sin(2 * std::numbers::pi * (900 * t - 5 * t * t));
    PutLe(&file, static_cast<std::uint16_t>(std::lround(12000 * left)), 2);
    PutLe(&file, static_cast<std::uint16_t>(std::lround(12000 * right)), 2);
  }
  std::ofstream(path, std::ios::binary)
      .write(file.data(), static_cast<std::streamsize>(file.size()));
}

double DecodeWithLibrary(const std::string& path) {
  SoundDecoder decoder{};
  if (OpenSoundDecoderFor(path.c_str(), nullptr, 0, 0, &decoder) != 0) return -1;
  std::vector<char> buffer(4096 * 4);
  const double start = Now();
  std::uint32_t frames = 0;
  for (std::int32_t got; (got = ReadSoundFrames(&decoder, buffer.data(), 4096)) > 0;)
    frames += static_cast<std::uint32_t>(got);
  const double seconds = Now() - start;
  const bool whole = frames == decoder.frameCount && frames >= kRate * (kSeconds - 1);
  CloseSoundDecoder(&decoder);
  return whole ? seconds : -1;
}

double Best(double (*run)(const std::string&), const std::string& path) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const double seconds = run(path);
    if (seconds < 0) return -1;
    if (seconds < best) best = seconds;
  }
  return best;
}

// The same file through libvorbisfile alone, timed from the open as the library's decoder is.
double DecodeWithVorbisfile(const std::string& path) {
  OggVorbis_File vorbis;
  const double start = Now();
  if (ov_fopen(path.c_str(), &vorbis) != 0) return -1;
  std::vector<char> buffer(4096 * 4);
  std::uint64_t bytes = 0;
  int section = 0;
  for (long got; (got = ov_read(&vorbis, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1,
                                &section)) != 0;) {
    if (got < 0) continue;  // a hole in the stream: vorbisfile goes on after it
    bytes += static_cast<std::uint64_t>(got);
  }
  const double seconds = Now() - start;
  ov_clear(&vorbis);
  return bytes >= std::uint64_t{kRate} * (kSeconds - 1) * 4 ? seconds : -1;
}

// A device buffer that plays 750 frames between two looks.
struct Buffer {
  std::vector<char> bytes;
  std::uint32_t cursor = 0;
  std::uint32_t step = 0;
};
Buffer g_buffer;
int g_object;

const SoundOps kStandIn = {
    []() -> void* { return &g_object; },
    [](void*) { return 0; },
    [](void*) { return 0; },
    [](void*) -> void* { return &g_object; },
    [](void*, SoundCaps*) {},
    [](void*, const PcmFormat*) { return 0; },
    [](void*, const PcmFormat* format, std::uint32_t bytes, std::uint32_t) -> void* {
      g_buffer.bytes.assign(bytes, 0);
      g_buffer.cursor = 0;
      g_buffer.step = 750u * format->blockAlign;
      return &g_buffer;
    },
    [](void*, void*) -> void* { return nullptr; },
    [](void* buffer, std::uint32_t offset, std::uint32_t bytes, void** first,
       std::uint32_t* firstBytes, void** second, std::uint32_t* secondBytes) {
      auto* b = static_cast<Buffer*>(buffer);
      *first = b->bytes.data() + offset;
      *firstBytes = bytes;
      *second = nullptr;
      *secondBytes = 0;
      return kSoundBufferOk;
    },
    [](void*, void*, std::uint32_t, void*, std::uint32_t) {},
    [](void*, int) { return kSoundBufferOk; },
    [](void*) {},
    [](void*) { return 1; },
    [](void* buffer) {
      auto* b = static_cast<Buffer*>(buffer);
      b->cursor = static_cast<std::uint32_t>((b->cursor + b->step) % b->bytes.size());
      return static_cast<std::int32_t>(b->cursor);
    },
    [](void* buffer, std::uint32_t offset) {
      static_cast<Buffer*>(buffer)->cursor = offset;
      return 0;
    },
    [](void*, std::int32_t) {},
    [](void*, std::int32_t) {},
    [](void*, std::uint32_t) {},
    [](void*) { return 0; },
    [](void*) {},
    []() { return kSoundDevicesListed; },
};

// CPU milliseconds the updates take per second of music played through.
double RefillCost(const std::string& path) {
  if (StartSoundSystem(&kStandIn) != 0) return -1;
  const int music = LoadMusicFromFileBody(path.c_str());
  if (music == -1 || StartMusicBody(music, 0) != 0) return -1;
  const int frames = kSeconds * kRate / 750;
  const double start = CpuNow();
  for (int i = 0; i < frames && GetMusicStateBody(music) == 1; ++i) UpdateMusic();
  const double seconds = CpuNow() - start;
  StopSoundSystem();
  return seconds * 1000 / kSeconds;
}

}  // namespace

int main() {
  SetLogOutputFlagBody(0);
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pelto_bench_sound";
  std::filesystem::create_directories(folder);
  const std::string wave = (folder / "music.wav").string();
  const std::string ogg = (folder / "music.ogg").string();
  WriteMusic(wave);
  if (std::system(("oggenc -Q -q 5 -o '" + ogg + "' '" + wave + "'").c_str()) != 0) {
    std::printf("oggenc (vorbis-tools) is needed\n");
    return 1;
  }
  const double library = Best(DecodeWithLibrary, ogg);
  const double vorbisfile = Best(DecodeWithVorbisfile, ogg);
  if (library < 0 || vorbisfile < 0) {
    std::printf("decoding failed (pelto %.3f, vorbisfile %.3f)\n", library, vorbisfile);
    return 1;
  }
  std::printf(
      "decode %d s of Ogg Vorbis: pelto %.3f s (%.0fx real time), libvorbisfile in-process %.3f "
      "s, ratio %.2f\n",
      kSeconds, library, kSeconds / library, vorbisfile, vorbisfile / library);
  std::printf("refill WAV: %.3f ms of CPU per second of music\n", RefillCost(wave));
  std::printf("refill Ogg Vorbis: %.3f ms of CPU per second of music\n", RefillCost(ogg));
  std::filesystem::remove_all(folder);
  return 0;
}
