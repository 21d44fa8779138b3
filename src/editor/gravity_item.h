// CGravity: the gravity controller's project item. It holds the direction (heading, pitch,
// bank) and the bounding radius, owns the gravity actor and its preview marker, and reads
// and writes the keys "Rotation", "Strength" and "BoundingRadius".
#pragma once

#include <numbers>

#include "editor/controller_item.h"
#include "geometry/vector3d.h"
#include "preview/emitter_gizmos.h"
#include "simulation/gravity.h"

namespace nimbrel {

class CGravity : public CControllerItem {
public:
    // Pitch 90 degrees: the default pull points down (-y).
    static constexpr Vector3D kDefaultOrientation{0.0, std::numbers::pi / 2.0, 0.0};

    CGravity();
    ~CGravity() override;

    // Local rotation := the orientation; then the actor's Update(time).
    void Apply(double time) override;
    // Inserts the marker: the arrow shows the direction of the pull. Returns 1.
    int RegisterDrawables(DrawList& list, const CViewOptions& options, unsigned flags) override;
    void Write(BlockStream& stream) override;
    // The three keys in any order; unknown keys are skipped, a missing or unreadable one
    // keeps its value. Returns ReadPair's first non-zero result.
    int Read(BlockStream& stream) override;
    KeyList FileKeys() const override;
    std::vector<CSimulationActor*> Actors() override;

    // Heading, pitch, bank in radians.
    Vector3D& Orientation() { return orientation_; }
    const Vector3D& Orientation() const { return orientation_; }
    void SetOrientation(const Vector3D& hpb) { orientation_ = hpb; }
    double Strength() const { return actor_.Strength(); }
    double& Strength() { return actor_.Strength(); }
    void SetStrength(double strength) { actor_.SetStrength(strength); }
    // Kept, loaded and saved; plays no part in the simulation.
    double BoundingRadius() const { return boundingRadius_; }
    double& BoundingRadius() { return boundingRadius_; }
    void SetBoundingRadius(double radius) { boundingRadius_ = radius; }

    CGravityActor& Actor() { return actor_; }
    const CGravityActor& Actor() const { return actor_; }
    const CArrowCrossDrawable& Marker() const { return marker_; }

private:
    struct Keys;
    Vector3D orientation_ = kDefaultOrientation;
    double boundingRadius_ = 0.0;
    CGravityActor actor_;
    CArrowCrossDrawable marker_{actor_};
};

}  // namespace nimbrel
