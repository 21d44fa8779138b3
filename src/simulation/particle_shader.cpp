// Particle shader actors: colouring by a variable through the colour path, and the fade of the
// collision colour.
#include "simulation/particle_shader.h"

#include "particles/particle_set.h"
#include "simulation/colour_channels.h"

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

void CCollisionShading::Blend(Particle& p, double share) const
{
    if (share > 1.0) return;
    // A collision time a little after the shading's own time (it is kept as a float) would
    // give a share below 0 and channels beyond 255; it shows the collision colour instead.
    // Only the share is rounded to a float; the blend itself is computed in double, so equal
    // colours blend back to themselves.
    const double a = share > 0.0 ? static_cast<double>(static_cast<float>(share)) : 0.0;
    const double b = 1.0 - a;
#if defined(__SSE2__)
    // The loop below two channels at a time: the same operations on the same numbers.
    const __m128d aa = _mm_set1_pd(a), bb = _mm_set1_pd(b), top = _mm_set1_pd(255.0);
    const ChannelPairs own = ChannelsOf(p.colour), hit = ChannelsOf(p.collisionColour);
    const __m128d lo = _mm_add_pd(_mm_mul_pd(aa, own.lo), _mm_mul_pd(bb, hit.lo));
    const __m128d hi = _mm_add_pd(_mm_mul_pd(aa, own.hi), _mm_mul_pd(bb, hit.hi));
    p.colour = PackTruncated(_mm_min_pd(lo, top), _mm_min_pd(hi, top));
#else
    uint32_t out = 0;
    for (int ch = 0; ch < 4; ++ch) {
        const double own = static_cast<double>(ColourChannel(p.colour, ch));
        const double hit = static_cast<double>(ColourChannel(p.collisionColour, ch));
        double v = a * own + b * hit;
        if (v > 255.0) v = 255.0;
        out |= static_cast<uint32_t>(v) << (8 * ch);
    }
    p.colour = out;
#endif
}

}  // namespace nimbrel
