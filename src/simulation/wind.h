// CWindField: the wind's actor. It pushes particles along its world +Z axis, optionally
// only inside a bounding sphere with a linear falloff towards its edge, and adds random
// turbulence, a swirl around its axis and a pull towards its axis.
#pragma once

#include "geometry/vector3d.h"
#include "simulation/positioned_actor.h"

namespace nimbrel {

class CWindField : public CPositionedActor {
public:
    // The placement at `time`, then direction := (0, 0, 1) turned by the world rotation and
    // falloff width := falloff fraction × bounding radius.
    void Update(double time) override;
    // direction := (0, 0, 1); the placement is refreshed by the next Update.
    void Reset(double time) override;
    // Adds ForceAt(particle position) to the particle's acceleration.
    void ApplyToParticle(Particle& particle) override;

    // The wind's push on a particle at `position` (world space). Draws three numbers from
    // UnitRandom when the turbulence is not 0 and the position lies inside the sphere.
    Vector3D ForceAt(const Vector3D& position) const;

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
    double boundingRadius_ = 0.0;
    double falloffFraction_ = 0.0;
    double forwardStrength_ = 1.0;
    double turbulence_ = 0.0;
    double swirlStrength_ = 0.0;
    double inwardStrength_ = 0.0;
    Vector3D direction_{0.0, 0.0, 1.0};
    double falloffWidth_ = 0.0;
};

}  // namespace nimbrel
