// The program-wide generator behind UnitRandom, and the jump over many draws.
#include "particles/unit_random.h"

namespace nimbrel {

namespace {
uint32_t g_seed = kUnitRandomInitialSeed;
}

uint32_t SkipRandomSeed(uint32_t seed, uint64_t draws)
{
    // The step s -> a s + c composed with itself: (a, c) -> (a^2, a c + c). Composing the
    // powers of two that make up `draws` gives the jump; the order does not matter because
    // every such map is a power of the same step.
    uint32_t a = 214013u, c = 2531011u;
    uint32_t jumpA = 1u, jumpC = 0u;
    for (; draws; draws >>= 1) {
        if (draws & 1) {
            jumpA *= a;
            jumpC = jumpC * a + c;
        }
        c = c * a + c;
        a *= a;
    }
    return jumpA * seed + jumpC;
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
