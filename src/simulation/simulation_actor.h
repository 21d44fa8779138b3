// CSimulationActor: anything that acts on particles in the simulation world's steps, with
// its affected sets; CPlainActor: the base of actors that only keep their time.
#pragma once

#include <cstdint>
#include <vector>

namespace nimbrel {

class CParticleSet;
struct Particle;

inline constexpr int8_t kDefaultActorPriority = 50;

// What an actor carries from one frame to the next besides its settings: its time and, for
// the kinds that keep more, a few numbers of their own (an emitter's births). A snapshot of the
// simulation keeps it, so that going back to a frame goes on exactly as the first run did.
struct ActorState {
    double time = 0.0;
    double values[3] = {0.0, 0.0, 0.0};
};

// How the simulation world may run an actor. An actor of one of the known kinds acts on each
// particle by itself, reading nothing but that particle, so the world can run it together
// with its neighbours in the actor list in one walk over the records; any other actor runs
// its own ApplyToConnected. An actor that touches no particle (its Update neither reads nor
// changes a particle nor draws a random number, and its ApplyToSet does nothing) joins the
// walk of its neighbours with its Update alone.
enum class PassKind : uint8_t {
    kOwn,
    kNoParticles,
    kIntegrator,
    kEmitter,
    kDeath,
    kGravity,
    kWind,
    kCollision,
    kColourByVariable,
    kCollisionShading,
};

// What the fused pass needs to know of an actor of a fused kind to plan a substep, as of the
// actor's last Update. The pass combines these answers; it asks nothing else of the kinds.
struct PassProfile {
    // Changes no particle in this substep (a box that collides with nothing): the walk leaves
    // it out.
    bool idle = false;
    // May draw random numbers for a particle.
    bool draws = false;
    // How many numbers it draws for a particle depends on where the particle is or how it
    // moves, so counting them needs the moves of the actors before it.
    bool drawsReadMoves = false;
    // Draws for particles of the dying list too, not only for those of the alive list.
    bool drawsForDying = false;
    // May send particles to the dying list for a while, where actors after it see them.
    bool fillsDyingList = false;
    // What it leaves to the actors after it depends on the moves (deaths decided by speed,
    // collisions), so the draws of every actor after it do too.
    bool passesMovesOn = false;
    // May end particles' lives: links to them must be cut after the walk.
    bool kills = false;
    // Reads the particles' acceleration or changes it other than by adding a force in the
    // forces' place, so it must see every force added before it.
    bool seesForces = false;
};

class CSimulationActor {
public:
    CSimulationActor() = default;
    CSimulationActor(const CSimulationActor&) = delete;
    CSimulationActor& operator=(const CSimulationActor&) = delete;

    // Rank in the world's actor list; higher runs first within a step.
    virtual int8_t Priority() const;
    // Brings the actor to the given time (parameters, transform).
    virtual void Update(double time) = 0;
    // Jumps to the given time without simulating.
    virtual void Reset(double time) = 0;
    virtual ~CSimulationActor();
    // Acts on one connected set.
    virtual void ApplyToSet(CParticleSet& set) = 0;
    // Acts on one particle.
    virtual void ApplyToParticle(Particle& particle) = 0;
    // The kind the world's fused pass knows the actor by; kOwn unless a class says otherwise
    // (such a class makes its ApplyToSet and ApplyToParticle final, so that the fused pass
    // and the actor's own walk cannot part).
    virtual PassKind Kind() const { return PassKind::kOwn; }
    // What the fused pass plans by, for an actor of a fused kind; nothing special unless a
    // class says otherwise.
    virtual PassProfile Profile() const { return {}; }

    // ApplyToSet for every affected set, in list order.
    void ApplyToConnected();

    // Time of the last Update or Reset, seconds.
    double Time() const { return time_; }
    // The state carried between frames, and putting it back.
    virtual ActorState SaveState() const { return ActorState{time_, {}}; }
    virtual void RestoreState(const ActorState& state) { time_ = state.time; }

    // Affected sets: referenced, not owned, each at most once. Adding a set already listed
    // changes nothing; both return whether the list changed. Never throw.
    bool AddAffectedSet(CParticleSet& set);
    bool RemoveAffectedSet(const CParticleSet& set);
    bool Affects(const CParticleSet& set) const;
    void ClearAffectedSets() { affectedSets_.clear(); }
    const std::vector<CParticleSet*>& AffectedSets() const { return affectedSets_; }

protected:
    void StoreTime(double time) { time_ = time; }

private:
    double time_ = 0.0;
    std::vector<CParticleSet*> affectedSets_;
};

// An actor whose Update and Reset only store the time and that acts on whole sets
// (ApplyToParticle does nothing). Derived classes define ApplyToSet.
class CPlainActor : public CSimulationActor {
public:
    void Update(double time) override;
    void Reset(double time) override;
    void ApplyToParticle(Particle& particle) override;
};

}  // namespace nimbrel
