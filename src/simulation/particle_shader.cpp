// Particle shader actors: colouring by a variable through the colour path, and the fade of the
// collision colour.
#include "simulation/particle_shader.h"

#include "particles/particle_set.h"

namespace nimbrel {

namespace {

constexpr const char* kVariableWords[] = {"AGE", "SPEED", "ACCELERATION"};
constexpr int32_t kVariableCount = 3;

// The variable is chosen once per set, not per particle.
template <typename Variable>
void Colour(const CParticleSet& set, const CColorPath& path, Variable x)
{
    for (Particle& p : set.AliveList()) p.colour = path.Evaluate(x(p));
    for (Particle& p : set.DyingList()) p.colour = path.Evaluate(x(p));
}

}  // namespace

const char* ShaderVariableWord(int32_t variable)
{
    return variable >= 0 && variable < kVariableCount ? kVariableWords[variable] : nullptr;
}

int32_t ShaderVariableFromWord(std::string_view word)
{
    for (int32_t v = 0; v < kVariableCount; ++v)
        if (word == kVariableWords[v]) return v;
    return -1;
}

int8_t CColorByVariable::Priority() const { return kColorByVariablePriority; }

void CColorByVariable::SetVariable(int32_t variable)
{
    if (ShaderVariableWord(variable)) variable_ = variable;
}

void CColorByVariable::ApplyToSet(CParticleSet& set)
{
    const double t = Time();
    switch (variable_) {
    case kShadeBySpeed:
        Colour(set, path_, [](const Particle& p) { return Length(p.velocity); });
        break;
    case kShadeByAcceleration:
        Colour(set, path_, [](const Particle& p) { return Length(p.acceleration); });
        break;
    default:
        Colour(set, path_, [t](const Particle& p) { return t - p.birthTime; });
        break;
    }
}

int8_t CCollisionShading::Priority() const { return kCollisionShadingPriority; }

void CCollisionShading::ApplyToSet(CParticleSet& set)
{
    for (Particle& p : set.AliveList())
        if (p.collisionTime != kTimeNotSet) ApplyToParticle(p);
    for (Particle& p : set.DyingList())
        if (p.collisionTime != kTimeNotSet) ApplyToParticle(p);
}

}  // namespace nimbrel
