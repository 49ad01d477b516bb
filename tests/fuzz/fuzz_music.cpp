// Streams arbitrary bytes as music (LoadMusicFromMemoryBody) over a stand-in device whose
// buffers are byte arrays with a play cursor the target moves, through a script of calls read
// from the input's last bytes (the sound's own bytes, as the seeds are plain sound files): starts
// once or looped, pauses, seeks, stops, volume, steps of the device of chosen sizes with the
// per-frame update after each, buffers whose memory is lost, restores that fail and locks that
// give less than asked. Checks: every call answers 0 or -1 and the state 0 or 1; the position
// lies within the music's length; the ring never counts more played than written nor holds more
// than the buffer ahead of the device; in a straight play (one start from the start, then only
// steps of the device within the lead the refills keep) the device never runs out of written
// bytes and hears the sound as DecodeWholeSound gives it, over and over when looped, else once
// and then silence; a music refused or deleted leaves no tracked block.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "core/memory.h"
#include "core/stream.h"
#include "fuzz_input.h"
#include "sound/music_play.h"
#include "sound/sound_buffer.h"
#include "sound/sound_decoder.h"
#include "sound/sound_system.h"

namespace {

struct FakeBuffer {
  std::vector<std::uint8_t> memory;
  bool playing = false, looping = false, lost = false;
  std::uint32_t cursor = 0;
};

std::deque<FakeBuffer> g_buffers;  // addresses stay put as buffers are added
int g_object;
int g_restoreFailures;      // restores that fail before one holds
std::uint32_t g_lockLimit;  // when not 0, a lock gives at most this many bytes, in one part

FakeBuffer* Fake(void* buffer) { return static_cast<FakeBuffer*>(buffer); }

void* MakeBuffer(std::uint32_t bytes) {
  FakeBuffer& b = g_buffers.emplace_back();
  b.memory.assign(bytes, 0xEE);
  return &b;
}

SoundBufferResult Lock(void* buffer, std::uint32_t offset, std::uint32_t bytes, void** first,
                       std::uint32_t* firstBytes, void** second, std::uint32_t* secondBytes) {
  FakeBuffer* b = Fake(buffer);
  if (b->lost) return kSoundBufferLost;
  const auto size = static_cast<std::uint32_t>(b->memory.size());
  if (offset >= size || bytes > size) return kSoundBufferFailed;
  *first = b->memory.data() + offset;
  *firstBytes = bytes <= size - offset ? bytes : size - offset;
  *second = bytes > *firstBytes ? b->memory.data() : nullptr;
  *secondBytes = bytes - *firstBytes;
  if (g_lockLimit != 0 && bytes > g_lockLimit) {
    *firstBytes = *firstBytes < g_lockLimit ? *firstBytes : g_lockLimit;
    *second = nullptr;
    *secondBytes = 0;
  }
  return kSoundBufferOk;
}

const SoundOps kFakeOps = {
    []() -> void* { return &g_object; },
    [](void*) { return 0; },
    [](void*) { return 0; },
    [](void*) -> void* { return MakeBuffer(0); },
    [](void*, SoundCaps* caps) { caps->flags = 0xF0F; },
    [](void*, const PcmFormat*) { return 0; },
    [](void*, const PcmFormat*, std::uint32_t bytes, std::uint32_t) { return MakeBuffer(bytes); },
    [](void*, void*) -> void* { return nullptr; },
    Lock,
    [](void*, void*, std::uint32_t, void*, std::uint32_t) {},
    [](void* buffer, int looping) {
      FakeBuffer* b = Fake(buffer);
      if (b->lost) return kSoundBufferLost;
      b->playing = true;
      b->looping = looping != 0;
      return kSoundBufferOk;
    },
    [](void* buffer) { Fake(buffer)->playing = false; },
    [](void* buffer) { return Fake(buffer)->lost ? int{kSoundBufferLost} : Fake(buffer)->playing; },
    [](void* buffer) { return static_cast<std::int32_t>(Fake(buffer)->cursor); },
    [](void* buffer, std::uint32_t offset) {
      Fake(buffer)->cursor = offset;
      return 0;
    },
    [](void*, std::int32_t) {},
    [](void*, std::int32_t) {},
    [](void*, std::uint32_t) {},
    [](void* buffer) {
      if (g_restoreFailures > 0) {
        --g_restoreFailures;
        return -1;
      }
      Fake(buffer)->lost = false;
      return 0;
    },
    [](void*) {},
    []() { return kSoundDevicesListed; },
};

// The device plays up to `bytes` bytes from its cursor, wrapping at the buffer's end.
void PlayDevice(FakeBuffer* b, std::uint32_t bytes, std::vector<std::uint8_t>* heard) {
  const auto size = static_cast<std::uint32_t>(b->memory.size());
  for (std::uint32_t i = 0; i < bytes && b->playing; ++i) {
    heard->push_back(b->memory[b->cursor]);
    if (++b->cursor == size) {
      b->cursor = 0;
      if (!b->looping) b->playing = false;
    }
  }
}

// The sound as the sound effects decode it, or nothing when they refuse it.
std::vector<std::uint8_t> WholeSound(const std::uint8_t* data, std::size_t size) {
  SoundDecoder decoder{};
  std::vector<std::uint8_t> pcm;
  if (OpenSoundDecoderFor(nullptr, data, static_cast<std::int32_t>(size), 1, &decoder) != 0)
    return pcm;
  void* block = nullptr;
  std::uint32_t bytes = 0;
  if (DecodeWholeSound(&decoder, &block, &bytes) == 0) {
    pcm.assign(static_cast<std::uint8_t*>(block), static_cast<std::uint8_t*>(block) + bytes);
    FreeTracked(block);
  }
  CloseSoundDecoder(&decoder);
  return pcm;
}

void CheckMusic(int music) {
  const MusicData* m = GetHandleRecord(&g_sound.music, music);
  FuzzCheck(m != nullptr);
  const MusicRing& ring = m->ring;
  FuzzCheck(ring.written >= ring.played && ring.written - ring.played <= ring.bytes);
  const int state = GetMusicStateBody(music);
  FuzzCheck(state == 0 || state == 1);
  const std::uint64_t length =
      std::uint64_t{m->decoder.frameCount} * 1000 / m->decoder.format.samplesPerSecond;
  const int position = GetMusicPositionBody(music);
  FuzzCheck(position >= 0 && static_cast<std::uint64_t>(position) <= length);
}

// A step of the device of 1 to `most` bytes.
std::uint32_t StepBytes(FuzzInput& script, const MusicRing& ring, std::uint32_t most) {
  const std::uint32_t pick = script.Below(4) == 0
                                 ? static_cast<std::uint32_t>(ring.bytes * (script.Byte() / 256.0))
                                 : (script.Byte() + 1u) * ring.frameBytes;
  return pick < 1 ? 1 : pick > most ? most : pick;
}

// The device plays a step, then the update runs. A step of a whole ring cannot be seen between
// two looks; one past the lead a refill keeps (the ring less the frame the device stands in)
// plays bytes not yet written. `withinLead` keeps to the lead.
void Step(int music, FuzzInput& script, bool withinLead, std::vector<std::uint8_t>* heard) {
  MusicData* m = GetHandleRecord(&g_sound.music, music);
  const MusicRing& ring = m->ring;
  const std::uint32_t most = withinLead ? ring.bytes - ring.frameBytes + 1 : ring.bytes - 1;
  PlayDevice(Fake(m->buffer), StepBytes(script, ring, most < 1 ? 1 : most), heard);
  UpdateMusic();
}

// Any calls, in any order.
void RunScript(int music, FuzzInput& script) {
  std::vector<std::uint8_t> heard;
  for (int i = 0; i < 48; ++i) {
    int result = 0;
    switch (script.Below(12)) {
      case 0:
      case 1:
        result = StartMusicBody(music, script.Below(2));
        break;
      case 2:
        result = PauseMusicBody(music);
        break;
      case 3:
        result = EndMusicPlayBody(music);
        break;
      case 4:
        result = SeekMusicBody(
            music, script.Below(16) == 0 ? -1 : (script.Byte() << 8 | script.Byte()) * 4);
        break;
      case 5:
      case 6:
      case 7:
        Step(music, script, false, &heard);
        break;
      case 8: {
        FakeBuffer* b = Fake(GetHandleRecord(&g_sound.music, music)->buffer);
        b->lost = true;
        b->playing = false;
        std::memset(b->memory.data(), 0xEE, b->memory.size());
        break;
      }
      case 9:
        g_restoreFailures = script.Below(3);
        break;
      case 10:
        g_lockLimit = script.Below(2) == 0 ? 0 : (script.Byte() + 1u) * 3;
        break;
      default:
        result = SetMusicVolumeBody(music, script.Byte() + script.Below(2));
        break;
    }
    FuzzCheck(result == 0 || result == -1);
    CheckMusic(music);
  }
}

// One start from the start, then the device and the update alone: every byte heard is the
// sound's, in order.
void RunStraight(int music, FuzzInput& script, const std::vector<std::uint8_t>& pcm) {
  const int looped = script.Below(2);
  if (StartMusicBody(music, looped) != 0) return;
  const MusicData* m = GetHandleRecord(&g_sound.music, music);
  const int silence = SilenceByte(m->decoder.format.bitsPerSample);
  std::vector<std::uint8_t> heard;
  for (int i = 0; i < 48 && heard.size() < 3 * pcm.size() + m->ring.bytes; ++i) {
    Step(music, script, true, &heard);
    CheckMusic(music);
  }
  FuzzCheck(m->ring.starved == 0);
  if (pcm.empty()) return;  // the sound effects refuse it: nothing to compare with
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const int expected = looped ? pcm[i % pcm.size()] : i < pcm.size() ? pcm[i] : silence;
    FuzzCheck(heard[i] == expected);
  }
  if (!looped && heard.size() > pcm.size() + m->ring.bytes)
    FuzzCheck(GetMusicStateBody(music) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool started = StartSoundSystem(&kFakeOps) == 0;
  static const std::size_t setUpBuffers = g_buffers.size();  // the primary and the silent one
  FuzzCheck(started);
  if (size == 0 || size > INT32_MAX) return 0;
  const std::int32_t blocks = g_tracker.blockCount;
  g_restoreFailures = 0;
  g_lockLimit = 0;
  const int music = LoadMusicFromMemoryBody(data, static_cast<int>(size));
  if (music == -1) {
    FuzzCheck(g_tracker.blockCount == blocks);
    return 0;
  }
  // The script: up to 64 bytes from the end backwards.
  const std::size_t scriptBytes = size < 64 ? size : 64;
  std::vector<std::uint8_t> backwards(data + size - scriptBytes, data + size);
  std::vector<std::uint8_t> reversed(backwards.rbegin(), backwards.rend());
  FuzzInput script(reversed.data(), reversed.size());
  CheckMusic(music);
  if (script.Below(4) == 0)
    RunStraight(music, script, WholeSound(data, size));
  else
    RunScript(music, script);
  g_restoreFailures = 0;
  FuzzCheck(DeleteMusicBody(music) == 0);
  FuzzCheck(g_tracker.blockCount == blocks);
  while (g_buffers.size() > setUpBuffers) g_buffers.pop_back();
  return 0;
}
