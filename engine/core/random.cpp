/*
 * Produces 32-bit numbers from a table of 624 words that is renewed as a whole whenever it is used
 * up. Seeding only fills the table, so the first draw renews it before handing out a word.
 */
#include "random.h"

namespace {

constexpr int kN = 624;
constexpr int kM = 397;

struct RandomState {
  std::uint32_t words[kN];
  int index;  // kN + 1: not seeded yet
};

RandomState g_random{{}, kN + 1};

void Regenerate() {
  for (int i = 0; i < kN; ++i) {
    const std::uint32_t y = (g_random.words[i] & 0x80000000u) |
                            (g_random.words[(i + 1) % kN] & 0x7FFFFFFFu);
    // Works in place: from i = 227 on, the word at i + 397 wraps round to one already renewed in
    // this pass.
    g_random.words[i] =
        g_random.words[(i + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
  }
  g_random.index = 0;
}

}  // namespace

// Each word takes the high halves of two steps of the linear generator x * 69069 + 1.
void SeedRandom(std::uint32_t seed) {
  for (int i = 0; i < kN; ++i) {
    g_random.words[i] = seed & 0xFFFF0000u;
    seed = 69069u * seed + 1u;
    // With seed 1 the next step gives 69070 (0x10DCE), so the first word becomes 0x00000001.
    g_random.words[i] |= (seed & 0xFFFF0000u) >> 16;
    seed = 69069u * seed + 1u;
  }
  g_random.index = kN;
}

std::uint32_t NextRandom() {
  if (g_random.index > kN) SeedRandom(4357);
  if (g_random.index >= kN) Regenerate();
  std::uint32_t y = g_random.words[g_random.index++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}
