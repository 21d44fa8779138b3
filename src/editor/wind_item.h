// CWind: the wind controller's project item. It holds the position and direction (heading,
// pitch, bank), owns the wind field with its preview marker, bounding sphere and the view
// from the wind, and reads and writes the wind's keys.
#pragma once

#include "editor/placed_controller_item.h"
#include "geometry/matrix4d.h"
#include "geometry/vector3d.h"
#include "preview/emitter_gizmos.h"
#include "simulation/wind.h"

namespace nimbrel {

class CWind : public CPlacedControllerItem {
public:
    CWind();
    ~CWind() override;

    // Local position and rotation := the item's; then the field's Update(time), which also
    // moves the view and the sphere.
    void Apply(double time) override;
    // Inserts the marker and the sphere (also at radius 0); returns how many were inserted.
    int RegisterDrawables(DrawList& list, const CViewOptions& options, unsigned flags) override;
    void Write(BlockStream& stream) override;
    // The keys in any order; unknown keys are skipped, a missing or unreadable one keeps its
    // value. Returns ReadPair's first non-zero result.
    int Read(BlockStream& stream) override;
    KeyList FileKeys() const override;
    std::vector<CSimulationActor*> Actors() override;

    CWindField& Field() { return field_; }
    const CWindField& Field() const { return field_; }
    const CArrowCrossDrawable& Marker() const { return marker_; }
    const CSphereDrawable& Sphere() const { return sphere_; }
    // Radius, rotation and position of the sphere as of the field's last Update.
    const Matrix4D& SphereMatrix() const { return sphereMatrix_; }

protected:
    CPositionedActor& PlacedActor() override { return field_; }
    const CPositionedActor& PlacedActor() const override { return field_; }

private:
    struct Keys;

    // The field as the world runs it: each Update also moves the view and the sphere.
    class CField : public CWindField {
    public:
        explicit CField(CWind& owner) : owner_(owner) {}
        void Update(double time) override;

    private:
        CWind& owner_;
    };

    void FollowField();

    CField field_;
    Matrix4D sphereMatrix_;
    CArrowCrossDrawable marker_{field_};
    CSphereDrawable sphere_{sphereMatrix_};
};

}  // namespace nimbrel
