// Death wish actor: criteria, the take decision, kills and link clean-up.
#include "simulation/death_wish.h"

#include "particles/particle_set.h"
#include "particles/unit_random.h"

namespace nimbrel {

namespace {
constexpr const char* kMethodWords[] = {"AGE", "COLLISIONAGE", "SLOWNESS", "QUICKNESS"};
constexpr int32_t kMethodCount = 4;
}  // namespace

const char* DeathMethodWord(int32_t method)
{
    return method >= 0 && method < kMethodCount ? kMethodWords[method] : nullptr;
}

int32_t DeathMethodFromWord(std::string_view word)
{
    for (int32_t m = 0; m < kMethodCount; ++m)
        if (word == kMethodWords[m]) return m;
    return -1;
}

int8_t CDeathActor::Priority() const { return kDeathWishPriority; }

void CDeathActor::SetMethod(int32_t method)
{
    if (DeathMethodWord(method)) method_ = method;
}

bool CDeathActor::MeetsCriterion(const Particle& p) const
{
    const double t = Time();
    switch (method_) {
    case kDeathByAge:
        return t - p.birthTime - deathValue_ > 0.0;
    case kDeathByCollisionAge:
        return p.collisionTime != kTimeNotSet && t - p.collisionTime - deathValue_ > 0.0;
    case kDeathBySlowness:
        return Length(p.velocity) < deathValue_;
    case kDeathByQuickness:
        return Length(p.velocity) - deathValue_ > 0.0;
    default:
        return false;
    }
}

void CDeathActor::ApplyToSet(CParticleSet& set)
{
    const double t = Time();
    for (Particle& p : set.AliveList())
        if (MeetsCriterion(p)) ApplyToParticle(p);
    for (Particle& p : set.DyingList())
        if (t - p.deathTime - preDeathDuration_ > 0.0) Kill(p);
    set.RebuildLists();
    const auto unlinkUnborn = [](const ParticleList& list) {
        for (Particle& p : list)
            if (p.link && p.link->birthTime == kTimeNotSet) p.link = nullptr;
    };
    unlinkUnborn(set.AliveList());
    unlinkUnborn(set.DyingList());
}

void CDeathActor::ApplyToParticle(Particle& p)
{
    bool taken;
    if (probability_ >= 1.0)
        taken = true;
    else if (probability_ <= 0.0)
        taken = false;
    else
        taken = UnitRandom() <= probability_;
    if (!taken) return;
    if (preDeathDuration_ != 0.0)
        p.deathTime = ParticleTime(Time());
    else
        Kill(p);
}

void CDeathActor::Kill(Particle& p) const
{
    p.birthTime = kTimeNotSet;
    p.colour = kInitialParticleColour;
    p.deathTime = ParticleTime(Time());
    p.link = nullptr;
    p.collisionTime = kTimeNotSet;
}

}  // namespace nimbrel
