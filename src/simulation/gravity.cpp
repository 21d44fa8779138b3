// Gravity actor: one force vector per update, added to each living particle.
#include "simulation/gravity.h"

#include "particles/particle.h"

namespace nimbrel {

void CGravityActor::Update(double time)
{
    CPositionedActor::Update(time);
    force_ = RotateByQuaternion({0.0, 0.0, 1.0}, WorldRotation()) * strength_;
}

}  // namespace nimbrel
