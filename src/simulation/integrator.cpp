// Integrator: explicit Euler step on velocity, then position with the new velocity.
#include "simulation/integrator.h"

#include "particles/particle_set.h"

namespace nimbrel {

int8_t CIntegrator::Priority() const { return kIntegratorPriority; }

void CIntegrator::Update(double time)
{
    dt_ = time - Time();
    CPositionedActor::Update(time);
}

void CIntegrator::Reset(double time)
{
    Update(time);
    dt_ = 0.0;
}

// The same walk as the positioned base, with the step inlined and dt held in a local (the
// stores into particles would otherwise make the compiler reload it): this loop is the hot
// path of every frame.
void CIntegrator::ApplyToSet(CParticleSet& set)
{
    const double dt = dt_;
    for (Particle& p : set.AliveList()) Step(p, dt);
    for (Particle& p : set.DyingList()) Step(p, dt);
}

void CIntegrator::ApplyToParticle(Particle& particle) { Step(particle, dt_); }

}  // namespace nimbrel
