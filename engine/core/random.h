// The library's random numbers: a Mersenne Twister (MT19937), seeded the classic way.
#pragma once
#include <cstdint>

void SeedRandom(std::uint32_t seed);
std::uint32_t NextRandom();
