// The program-wide generator behind UnitRandom.
#include "particles/unit_random.h"

namespace nimbrel {

namespace {
uint32_t g_seed = kUnitRandomInitialSeed;
}

uint32_t UnitRandomIndex()
{
    g_seed = NextRandomSeed(g_seed);
    return RandomIndexOf(g_seed);
}

double UnitRandom() { return RandomValueOf(UnitRandomIndex()); }

uint32_t UnitRandomSeed() { return g_seed; }

void SetUnitRandomSeed(uint32_t seed) { g_seed = seed; }

}  // namespace nimbrel
