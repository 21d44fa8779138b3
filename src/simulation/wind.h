// CWindField: the wind's actor. It pushes particles along its world +Z axis, optionally
// only inside a bounding sphere with a linear falloff towards its edge, and adds random
// turbulence, a swirl around its axis and a pull towards its axis.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/vector3d.h"
#include "particles/particle.h"
#include "particles/unit_random.h"
#include "simulation/positioned_actor.h"
#include "simulation/trigonometry.h"

namespace nimbrel {

class CWindField : public CPositionedActor {
public:
    // The placement at `time`, then direction := (0, 0, 1) turned by the world rotation and
    // falloff width := falloff fraction × bounding radius.
    void Update(double time) override;
    // direction := (0, 0, 1); the placement is refreshed by the next Update.
    void Reset(double time) override;
    // Adds ForceAt(particle position) to the particle's acceleration.
    void ApplyToParticle(Particle& particle) final;
    void ApplyToSet(CParticleSet& set) final { CPositionedActor::ApplyToSet(set); }
    PassKind Kind() const override { return PassKind::kWind; }
    // Turbulence draws for every living particle, or only inside the sphere when bounded.
    PassProfile Profile() const override
    {
        PassProfile profile;
        profile.draws = Draws();
        profile.drawsReadMoves = boundingRadius_ != 0.0;
        profile.drawsForDying = true;
        return profile;
    }

    // The wind's push on a particle at `position` (world space). Draws three numbers from
    // UnitRandom when the turbulence is not 0 and the position lies inside the sphere.
    Vector3D ForceAt(const Vector3D& position) const;
    // The same, drawing from `random`.
    Vector3D ForceAt(const Vector3D& position, RandomStream& random) const;
    void Push(Particle& particle, RandomStream& random) const
    {
        particle.acceleration += ForceAt(particle.position, random);
    }
    // Whether a push may draw random numbers.
    bool Draws() const { return turbulence_ != 0.0; }
    // Whether the push is the same everywhere and draws nothing: no bounding sphere, no
    // turbulence, no swirl and no pull towards the axis. ForceAt then ignores the position.
    bool IsSteady() const
    {
        return boundingRadius_ == 0.0 && turbulence_ == 0.0 && swirlStrength_ == 0.0 && inwardStrength_ == 0.0;
    }
    // How many numbers ForceAt draws for a particle at `position`: it follows the same tests.
    int DrawsAt(const Vector3D& position) const
    {
        if (turbulence_ == 0.0) return 0;
        double d;
        return boundingRadius_ != 0.0 && Outside(position - WorldPosition(), d) ? 0 : kTurbulenceDraws;
    }
    // The numbers a turbulent push draws.
    static constexpr int kTurbulenceDraws = 3;

    // ForceAt in two parts. The falloff f at `position` (1 without a sphere): false outside
    // the sphere, where the push is zero and draws nothing.
    bool FalloffAt(const Vector3D& position, double& f) const;
    // The push with falloff f on a particle at `position`.
    Vector3D ForceWithFalloff(double f, const Vector3D& position, RandomStream& random) const;
    // The push with falloff f but for the swirl and the pull towards the axis (the whole push
    // of a wind whose push needs only its strength), drawing from `seed`; moving the seed
    // kTurbulenceDraws draws on (kPushJump) is left to the caller, so that a run of pushes
    // waits on one jump a push, not on each draw in turn.
    Vector3D StrengthPush(double f, uint32_t seed) const
    {
        const double s = forwardStrength_ * f;
        Vector3D force = direction_ * s;
        if (turbulence_ != 0.0) force += TurbulenceFrom(seed, s);
        return force;
    }
    static constexpr RandomJump kPushJump = RandomJump::Over(kTurbulenceDraws);
    // Where a push drawing from `seed` looks its angles up, to fetch them ahead.
    static void FetchAngles(uint32_t seed)
    {
        __builtin_prefetch(&WindAngle(RandomIndexOf(kSecondDraw(seed))));
        __builtin_prefetch(&WindAngle(RandomIndexOf(kPushJump(seed))));
    }
    // Whether the push needs nothing of the particle but its strength (no swirl, no pull
    // towards the axis), so that the numbers can be drawn after the particle has moved on.
    bool PushNeedsOnlyStrength() const { return swirlStrength_ == 0.0 && inwardStrength_ == 0.0; }

    // Radius of the sphere outside which the wind does nothing, metres; 0 is unbounded.
    double BoundingRadius() const { return boundingRadius_; }
    double& BoundingRadius() { return boundingRadius_; }
    void SetBoundingRadius(double radius) { boundingRadius_ = radius; }
    // Width of the falloff zone as a fraction of the bounding radius.
    double FalloffFraction() const { return falloffFraction_; }
    double& FalloffFraction() { return falloffFraction_; }
    void SetFalloffFraction(double fraction) { falloffFraction_ = fraction; }
    double ForwardStrength() const { return forwardStrength_; }
    double& ForwardStrength() { return forwardStrength_; }
    void SetForwardStrength(double strength) { forwardStrength_ = strength; }
    // Relative size of the random extra push.
    double Turbulence() const { return turbulence_; }
    double& Turbulence() { return turbulence_; }
    void SetTurbulence(double turbulence) { turbulence_ = turbulence; }
    double SwirlStrength() const { return swirlStrength_; }
    double& SwirlStrength() { return swirlStrength_; }
    void SetSwirlStrength(double strength) { swirlStrength_ = strength; }
    double InwardStrength() const { return inwardStrength_; }
    double& InwardStrength() { return inwardStrength_; }
    void SetInwardStrength(double strength) { inwardStrength_ = strength; }

    const Vector3D& Direction() const { return direction_; }
    double FalloffWidth() const { return falloffWidth_; }

private:
    static constexpr RandomJump kFirstDraw = RandomJump::Over(1);
    static constexpr RandomJump kSecondDraw = RandomJump::Over(2);

    // The random part of a push of strength s: magnitude, then the two angles θ and φ of a
    // full turn each, the three draws from `seed` each taken from it directly.
    Vector3D TurbulenceFrom(uint32_t seed, double s) const
    {
        const double m = RandomValueOf(RandomIndexOf(kFirstDraw(seed))) * turbulence_ * s;
        const SineCosine& theta = WindAngle(RandomIndexOf(kSecondDraw(seed)));
        const SineCosine& phi = WindAngle(RandomIndexOf(kPushJump(seed)));
        return Vector3D(m * theta.sine * phi.cosine, m * theta.sine * phi.sine, m * theta.cosine);
    }

    // Whether a particle at `relative` to the wind lies outside the sphere: whether its
    // distance, which goes to `d` when it is needed, is at least the radius. For the radius of
    // the last Update the squared distance is compared with the least square whose root reaches
    // the radius (the root is monotonic, so the answer is the same) and the root is left for
    // the falloff; NaN in `d` when it was not taken.
    bool Outside(const Vector3D& relative, double& d) const
    {
        const double squared = Dot(relative, relative);
        if (outside_.set && std::bit_cast<uint64_t>(boundingRadius_) == std::bit_cast<uint64_t>(outside_.radius)) {
            d = falloffWidth_ > 0.0 ? std::sqrt(squared) : std::numeric_limits<double>::quiet_NaN();
            return squared >= outside_.squared;
        }
        d = std::sqrt(squared);
        return d >= boundingRadius_;
    }
    // The least square whose root is at least `radius`, for a finite radius above 0.
    static double LeastSquareReaching(double radius);

    struct OutsideTest {
        bool set = false;  // for a finite radius above 0
        double radius = 0.0;
        double squared = 0.0;
    };
    OutsideTest outside_;
    double boundingRadius_ = 0.0;
    double falloffFraction_ = 0.0;
    double forwardStrength_ = 1.0;
    double turbulence_ = 0.0;
    double swirlStrength_ = 0.0;
    double inwardStrength_ = 0.0;
    Vector3D direction_{0.0, 0.0, 1.0};
    double falloffWidth_ = 0.0;
};

inline bool CWindField::FalloffAt(const Vector3D& position, double& f) const
{
    f = 1.0;
    if (boundingRadius_ != 0.0) {
        // The particle's place relative to the wind, only where it is used: computed ahead of
        // need, its loads would wait for the integrator's stores to the position.
        double d;
        if (Outside(position - WorldPosition(), d)) return false;
        if (falloffWidth_ > 0.0) f = (boundingRadius_ - d) / falloffWidth_;
    }
    return true;
}

inline Vector3D CWindField::ForceAt(const Vector3D& position, RandomStream& random) const
{
    double f;
    if (!FalloffAt(position, f)) return {};
    return ForceWithFalloff(f, position, random);
}

inline Vector3D CWindField::ForceWithFalloff(double f, const Vector3D& position, RandomStream& random) const
{
    const auto relative = [&] { return position - WorldPosition(); };
    Vector3D force = StrengthPush(f, random.seed);
    if (turbulence_ != 0.0) {
        random.seed = kPushJump(random.seed);
        // The table is larger than the nearest caches; the next push's angles are read ahead.
        FetchAngles(random.seed);
    }

    if (swirlStrength_ != 0.0 || inwardStrength_ != 0.0) {
        const Vector3D q = Cross(relative(), direction_);
        if (swirlStrength_ != 0.0) force += q * (swirlStrength_ * f);
        if (inwardStrength_ != 0.0) force += Cross(q, direction_) * (inwardStrength_ * f);
    }
    return force;
}

}  // namespace nimbrel
