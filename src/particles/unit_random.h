// UnitRandom: the one uniform random source of the program, a 32-bit linear congruential
// generator whose 15-bit outputs are scaled to [0, 1] (both ends possible). Also a private
// copy of the generator (RandomStream) and the jump over many draws at once, so that a pass
// split across threads can hand each part the seed the one sequence would have reached.
#pragma once

#include <cstdint>

namespace nimbrel {

// The seed the generator holds when the library loads.
inline constexpr uint32_t kUnitRandomInitialSeed = 1;

// One step of the generator: seed * 214013 + 2531011 (mod 2^32).
constexpr uint32_t NextRandomSeed(uint32_t seed) { return seed * 214013u + 2531011u; }
// The 15-bit output of a seed, 0 to 32767.
constexpr uint32_t RandomIndexOf(uint32_t seed) { return (seed >> 16) & 0x7FFFu; }
// The value of an output: index / 32767.
constexpr double RandomValueOf(uint32_t index) { return static_cast<double>(index) / 32767.0; }

// The jump over a fixed count of draws, s -> a s + c (mod 2^32): a seed that many draws on
// comes from the seed itself, so draws a few apart need not wait for the ones between.
struct RandomJump {
    uint32_t a = 1u, c = 0u;

    constexpr uint32_t operator()(uint32_t seed) const { return a * seed + c; }
    // The step s -> a s + c composed with itself (a, c) -> (a^2, a c + c); composing the
    // powers of two that make up `draws` gives the jump, in about 2 log2(draws) steps. The
    // order does not matter because every such map is a power of the same step.
    static constexpr RandomJump Over(uint64_t draws)
    {
        RandomJump jump, step{214013u, 2531011u};
        for (; draws; draws >>= 1) {
            if (draws & 1) jump = {jump.a * step.a, jump.c * step.a + step.c};
            step = {step.a * step.a, step.c * step.a + step.c};
        }
        return jump;
    }
};
static_assert(RandomJump::Over(1)(7u) == NextRandomSeed(7u));

// The seed after `draws` steps from `seed`, A^k s + C_k mod 2^32.
inline uint32_t SkipRandomSeed(uint32_t seed, uint64_t draws) { return RandomJump::Over(draws)(seed); }

// Next value r / 32767 with r = (seed / 65536) mod 32768, after
// seed := seed * 214013 + 2531011 (mod 2^32).
double UnitRandom();
// The same step, giving r itself (for look-ups by the value's index).
uint32_t UnitRandomIndex();

// The generator's seed. Nothing in the program sets it again after loading (a time reset
// continues the sequence); tests set it to make their expectations reproducible.
uint32_t UnitRandomSeed();
void SetUnitRandomSeed(uint32_t seed);

// A copy of the generator for one run of draws: it yields what UnitRandom would from the
// same seed.
struct RandomStream {
    uint32_t seed = kUnitRandomInitialSeed;

    uint32_t NextIndex()
    {
        seed = NextRandomSeed(seed);
        return RandomIndexOf(seed);
    }
    double Next() { return RandomValueOf(NextIndex()); }
};

// Runs `draw` on a stream that continues the program-wide generator, then stores where the
// stream ended: how the serial passes hand the one sequence to per-particle steps.
template <typename Draw>
void DrawFromUnitRandom(Draw&& draw)
{
    RandomStream stream{UnitRandomSeed()};
    draw(stream);
    SetUnitRandomSeed(stream.seed);
}

}  // namespace nimbrel
