// UnitRandom: the generator's sequence, both ends of its range, and its seed access.
#include <gtest/gtest.h>

#include <cstdint>

#include "particles/unit_random.h"

using namespace nimbrel;

namespace {

// Multiplicative inverse modulo 2^32 of an odd number (Newton's iteration).
uint32_t InverseMod2To32(uint32_t a)
{
    uint32_t x = a;  // correct to 3 bits for odd a
    for (int i = 0; i < 5; ++i) x *= 2u - a * x;
    return x;
}

// The seed that makes the next step land on `next`.
uint32_t SeedBefore(uint32_t next) { return (next - 2531011u) * InverseMod2To32(214013u); }

}  // namespace

TEST(UnitRandom, SequenceFromSeedOneIsTheFifteenBitGeneratorScaledBy32767)
{
    SetUnitRandomSeed(kUnitRandomInitialSeed);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int r : expected) EXPECT_EQ(UnitRandom(), r / 32767.0);
    // The seed is the full 32-bit state after the last step.
    uint32_t seed = 1;
    for (int i = 0; i < 8; ++i) seed = seed * 214013u + 2531011u;
    EXPECT_EQ(UnitRandomSeed(), seed);
}

TEST(UnitRandom, BothEndsOfTheRangeOccur)
{
    ASSERT_EQ(SeedBefore(0x12345678u) * 214013u + 2531011u, 0x12345678u);
    // r = 32767 gives exactly 1, r = 0 exactly 0; the bits above the fifteen are dropped.
    SetUnitRandomSeed(SeedBefore(0x7FFF0000u));
    EXPECT_EQ(UnitRandom(), 1.0);
    SetUnitRandomSeed(SeedBefore(0xFFFFFFFFu));
    EXPECT_EQ(UnitRandom(), 1.0);
    SetUnitRandomSeed(SeedBefore(0x8000FFFFu));
    EXPECT_EQ(UnitRandom(), 0.0);
}

TEST(UnitRandom, SkipAheadLandsWhereTheStepsWould)
{
    // Jumps of every size that a pass uses, from 0 up to more than 2^32 draws.
    const uint64_t jumps[] = {0, 1, 2, 3, 7, 64, 1000, 65535, 1234567, (1ull << 32) + 5};
    for (uint32_t seed : {1u, 0xDEADBEEFu, 0u}) {
        for (uint64_t k : jumps) {
            uint32_t stepped = seed;
            // 2^32 steps come back to the start: the generator's period is 2^32.
            for (uint64_t i = 0; i < k % (1ull << 32); ++i) stepped = NextRandomSeed(stepped);
            EXPECT_EQ(SkipRandomSeed(seed, k), stepped) << seed << " " << k;
        }
    }
    // A stream continues the program-wide sequence from the same seed.
    SetUnitRandomSeed(77);
    RandomStream stream{77};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stream.Next(), UnitRandom());
    EXPECT_EQ(stream.seed, UnitRandomSeed());
}
