// The particle shader's actors: CColorByVariable colours every living particle from a colour
// path by its age, speed or acceleration; CCollisionShading shows a collided particle's
// collision colour and fades it back to the particle's own colour over a set duration. Both
// run after the forces and the collisions of a substep.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

#include "particles/particle.h"
#include "simulation/color_path.h"
#include "simulation/colour_channels.h"
#include "simulation/simulation_actor.h"

namespace nimbrel {

inline constexpr int8_t kColorByVariablePriority = 30;
inline constexpr int8_t kCollisionShadingPriority = 28;

enum ShaderVariable : int32_t {
    kShadeByAge = 0,
    kShadeBySpeed = 1,
    kShadeByAcceleration = 2,
};

// "AGE", "SPEED", "ACCELERATION"; null for any other number.
const char* ShaderVariableWord(int32_t variable);
// The variable of a word, compared exactly; -1 when it names none.
int32_t ShaderVariableFromWord(std::string_view word);

// The colour last found for an age. Particles born in the same substep share a birth time and
// lie side by side in the records, so along a walk in index order most ages repeat the last.
struct AgeColourMemo {
    uint64_t age = 0;  // the age's bits
    uint32_t colour = 0;
    bool set = false;
};

class CColorByVariable : public CPlainActor {
public:
    int8_t Priority() const override;
    // colour := path(x) for every particle of the alive list, then of the dying list, where x
    // is the age at the actor's time, the speed or the length of the acceleration.
    void ApplyToSet(CParticleSet& set) final;
    void ApplyToParticle(Particle& particle) final { Shade(particle); }
    PassKind Kind() const override { return PassKind::kColourByVariable; }
    PassProfile Profile() const override
    {
        PassProfile profile;
        profile.seesForces = variable_ == kShadeByAcceleration;
        return profile;
    }
    void Shade(Particle& p) const
    {
        switch (variable_) {
        case kShadeBySpeed: p.colour = path_.Evaluate(Length(p.velocity)); break;
        case kShadeByAcceleration: p.colour = path_.Evaluate(Length(p.acceleration)); break;
        default: p.colour = path_.Evaluate(Time() - p.birthTime); break;
        }
    }
    // Shade, keeping the colour of the last age in `memo`: the memo of one walk over records
    // at one time, with the path unchanged.
    void Shade(Particle& p, AgeColourMemo& memo) const
    {
        if (variable_ != kShadeByAge) return Shade(p);
        const double age = Time() - p.birthTime;
        const uint64_t bits = std::bit_cast<uint64_t>(age);
        if (!memo.set || memo.age != bits) memo = {bits, path_.Evaluate(age), true};
        p.colour = memo.colour;
    }

    CColorPath& Path() { return path_; }
    const CColorPath& Path() const { return path_; }
    int32_t Variable() const { return variable_; }
    // Ignores a number that names no variable.
    void SetVariable(int32_t variable);

private:
    CColorPath path_;
    int32_t variable_ = kShadeByAge;
};

class CCollisionShading : public CPlainActor {
public:
    int8_t Priority() const override;
    // Fades every living particle that has collided.
    void ApplyToSet(CParticleSet& set) final;
    // Over `duration` after the collision, the colour goes from the collision colour to the
    // particle's own colour, channel by channel; nothing for a duration up to 1e-10.
    void ApplyToParticle(Particle& particle) final { Fade(particle); }
    PassKind Kind() const override { return PassKind::kCollisionShading; }
    void Fade(Particle& p) const
    {
        if (Fades(p)) FadeNow(p);
    }
    // The steps of Fade. Whether it may change the colour: past the duration the share is at
    // least 1, and beyond 1 nothing happens while at exactly 1 the blend gives the particle's
    // own colour back, so the division waits until it is needed.
    bool Fades(const Particle& p) const { return Fading() & WithinDuration(p); }
    // Fades in two parts: whether the fade acts at all, and whether the particle's collision
    // is recent enough.
    bool Fading() const { return !(duration_ <= 1e-10); }
    bool WithinDuration(const Particle& p) const { return !(Time() - p.collisionTime > duration_); }
    void FadeNow(Particle& p) const { Blend(p, (Time() - p.collisionTime) / duration_); }

    // Seconds.
    double Duration() const { return duration_; }
    double& Duration() { return duration_; }
    void SetDuration(double duration) { duration_ = duration; }

private:
    // Inline: the fused pass blends many particles in a row.
    void Blend(Particle& p, double share) const;

    double duration_ = 0.5;
};

inline void CCollisionShading::Blend(Particle& p, double share) const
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
