// Particle: the record of one particle of a particle set, and its states. A particle's state
// follows from its birth and death times alone; -1.0 (compared exactly) means "not set".
// The record is 128 bytes, two cache lines: the passes over a million records are bound by
// memory traffic, so the first line holds everything a recorded frame reads (encoding a frame
// then reads half the records' memory) and the link is an index.
#pragma once

#include <cmath>
#include <cstdint>

#include "geometry/vector3d.h"

namespace nimbrel {

// Value of a birth, death or collision time that is not set (bit pattern 0xBF800000).
inline constexpr float kTimeNotSet = -1.0f;
// Colour of an unborn or dead particle: black with alpha 0xFF (0xAABBGGRR).
inline constexpr uint32_t kInitialParticleColour = 0xFF000000u;

// A simulation time as a particle stores it (a birth or death time). -1 is the "not set"
// mark, so a time that rounds to it is stored one float step later; otherwise a birth or a
// death at that moment (a start frame one second before zero) would leave the particle in
// the wrong state.
inline float ParticleTime(double time)
{
    const float t = static_cast<float>(time);
    return t == kTimeNotSet ? std::nextafter(kTimeNotSet, 0.0f) : t;
}

enum class ParticleState : uint8_t { Unborn, Alive, Dying, Dead };

// The link of a particle that is connected to none.
inline constexpr uint32_t kNoLink = 0xFFFFFFFFu;

struct alignas(64) Particle {
    // First cache line: everything a recorded frame reads.
    Vector3D position;  // world space, metres
    Vector3D velocity;  // metres per second
    float birthTime = kTimeNotSet;
    uint32_t colour = kInitialParticleColour;  // 0xAABBGGRR
    float size = 1.0f;
    uint32_t link = kNoLink;  // index of the connected particle of the same set, or kNoLink
    // Second cache line.
    Vector3D acceleration;      // force accumulator, cleared by the integrator
    Vector3D previousPosition;  // position before the last integration step
    float deathTime = kTimeNotSet;
    float collisionTime = kTimeNotSet;
    uint32_t collisionColour = 0;
    // The state list that holds the particle: its state as of the set's last list rebuild.
    // Passes walk the lists, so a time changed during a pass moves the particle only at the
    // next rebuild.
    ParticleState list = ParticleState::Unborn;

    // Makes the particle unborn: previousPosition takes the current position, then position,
    // velocity and acceleration become zero and every other field its initial value.
    // `list` is left alone; the set's list rebuild sets it.
    void Initialise();

    ParticleState State() const
    {
        if (birthTime != kTimeNotSet)
            return deathTime == kTimeNotSet ? ParticleState::Alive : ParticleState::Dying;
        return deathTime == kTimeNotSet ? ParticleState::Unborn : ParticleState::Dead;
    }
    bool IsUnborn() const { return State() == ParticleState::Unborn; }
    bool IsAlive() const { return State() == ParticleState::Alive; }
    bool IsDying() const { return State() == ParticleState::Dying; }
    bool IsDead() const { return State() == ParticleState::Dead; }
    // Alive or dying: moves, is acted on, drawn and recorded as present.
    bool IsBorn() const { return birthTime != kTimeNotSet; }
    // In the alive or the dying list: what the passes over living particles visit.
    bool InLivingList() const { return list == ParticleState::Alive || list == ParticleState::Dying; }
};
static_assert(sizeof(Particle) == 128, "two cache lines per record");

}  // namespace nimbrel
