// Death wish actor: criteria, the take decision, kills and link clean-up.
#include "simulation/death_wish.h"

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

void CDeathActor::ApplyToSet(CParticleSet& set)
{
    const double t = Time();
    for (Particle& p : set.AliveList())
        if (MeetsCriterion(p)) ApplyToParticle(p);
    for (Particle& p : set.DyingList())
        if (t - p.deathTime - preDeathDuration_ > 0.0) Kill(p);
    set.RebuildLists();
    const auto unlinkUnborn = [&set](const ParticleList& list) {
        for (Particle& p : list)
            if (p.link != kNoLink && IsBrokenLink(set, p)) p.link = kNoLink;
    };
    unlinkUnborn(set.AliveList());
    unlinkUnborn(set.DyingList());
}

void CDeathActor::ApplyToParticle(Particle& p)
{
    DrawFromUnitRandom([&](RandomStream& random) { Take(p, random); });
}

}  // namespace nimbrel
