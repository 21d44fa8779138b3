// Positioned actor: placement evaluation and the walk over a set's living particles.
#include "simulation/positioned_actor.h"

#include "particles/particle_set.h"

namespace nimbrel {

void CPositionedActor::Update(double time)
{
    StoreTime(time);
    EvaluatePlacement(time);
}

void CPositionedActor::Reset(double time) { Update(time); }

void CPositionedActor::ApplyToSet(CParticleSet& set)
{
    for (Particle& p : set.AliveList()) ApplyToParticle(p);
    for (Particle& p : set.DyingList()) ApplyToParticle(p);
}

void CPositionedActor::EvaluatePlacement(double)
{
    local_.matrix = ComposeTransform(local_.position, local_.orientation, local_.scale);
    world_.scale = local_.scale;
    world_.position = local_.position;
    world_.velocity = local_.velocity;
    world_.orientation = local_.orientation;
    world_.angularVelocity = local_.angularVelocity;
    world_.matrix = local_.matrix;
}

}  // namespace nimbrel
