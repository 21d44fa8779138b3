// UnitRandom: the one uniform random source of the program, a 32-bit linear congruential
// generator whose 15-bit outputs are scaled to [0, 1] (both ends possible).
#pragma once

#include <cstdint>

namespace nimbrel {

// The seed the generator holds when the library loads.
inline constexpr uint32_t kUnitRandomInitialSeed = 1;

// Next value r / 32767 with r = (seed / 65536) mod 32768, after
// seed := seed * 214013 + 2531011 (mod 2^32).
double UnitRandom();

// The generator's seed. Nothing in the program sets it again after loading (a time reset
// continues the sequence); tests set it to make their expectations reproducible.
uint32_t UnitRandomSeed();
void SetUnitRandomSeed(uint32_t seed);

}  // namespace nimbrel
