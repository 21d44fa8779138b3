// The program-wide generator behind UnitRandom.
#include "particles/unit_random.h"

namespace nimbrel {

namespace {
uint32_t g_seed = kUnitRandomInitialSeed;
}

double UnitRandom()
{
    g_seed = g_seed * 214013u + 2531011u;
    const uint32_t r = (g_seed >> 16) & 0x7FFFu;
    return static_cast<double>(r) / 32767.0;
}

uint32_t UnitRandomSeed() { return g_seed; }

void SetUnitRandomSeed(uint32_t seed) { g_seed = seed; }

}  // namespace nimbrel
