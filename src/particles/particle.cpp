// Initialisation of a particle record.
#include "particles/particle.h"

namespace nimbrel {

void Particle::Initialise()
{
    previousPosition = position;
    position = Vector3D();
    velocity = Vector3D();
    acceleration = Vector3D();
    birthTime = kTimeNotSet;
    colour = kInitialParticleColour;
    size = 1.0f;
    deathTime = kTimeNotSet;
    collisionTime = kTimeNotSet;
    collisionColour = 0;
    link = kNoLink;
}

}  // namespace nimbrel
