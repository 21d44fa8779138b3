// CWind: the wind controller's project item. It holds the position and direction (heading,
// pitch, bank), owns the wind field with its preview marker, bounding sphere and the view
// from the wind, and reads and writes the wind's keys.
#pragma once

#include "geometry/matrix4d.h"
#include "geometry/vector3d.h"
#include "particles/emitter_gizmos.h"
#include "preview/view_spec.h"
#include "preview/view_volume.h"
#include "simulation/controller_item.h"
#include "simulation/wind.h"

namespace nimbrel {

class CWind : public CControllerItem {
public:
    // The zoom of the view from the wind (1/zoom is the tangent of half its field of view).
    static constexpr double kViewZoom = 3.2;

    CWind();
    ~CWind() override;

    // Local position and rotation := the item's; then the field's Update(time), which also
    // moves the view and the sphere.
    void Apply(double time) override;
    // Inserts the marker and, while the bounding radius is above 0, the sphere; returns how
    // many were inserted.
    int RegisterDrawables(DrawList& list, const CViewOptions& options, unsigned flags) override;
    void Write(BlockStream& stream) override;
    // The keys in any order; unknown keys are skipped, a missing or unreadable one keeps its
    // value. Returns ReadPair's first non-zero result.
    int Read(BlockStream& stream) override;
    std::vector<CSimulationActor*> Actors() override;
    CViewSpec* ViewSource() override { return &view_; }

    Vector3D& Position() { return position_; }
    const Vector3D& Position() const { return position_; }
    void SetPosition(const Vector3D& position) { position_ = position; }
    // Heading, pitch, bank in radians.
    Vector3D& Orientation() { return orientation_; }
    const Vector3D& Orientation() const { return orientation_; }
    void SetOrientation(const Vector3D& hpb) { orientation_ = hpb; }

    CWindField& Field() { return field_; }
    const CWindField& Field() const { return field_; }
    const CViewSpec& View() const { return view_; }
    const CArrowCrossDrawable& Marker() const { return marker_; }
    const CSphereDrawable& Sphere() const { return sphere_; }
    // Radius, rotation and position of the sphere as of the field's last Update.
    const Matrix4D& SphereMatrix() const { return sphereMatrix_; }

private:
    // The field as the world runs it: each Update also moves the view and the sphere.
    class CField : public CWindField {
    public:
        explicit CField(CWind& owner) : owner_(owner) {}
        void Update(double time) override;

    private:
        CWind& owner_;
    };

    void FollowField();

    Vector3D position_;
    Vector3D orientation_;
    CField field_;
    CPerspectiveViewVolume window_;
    CViewSpec view_;
    Matrix4D sphereMatrix_;
    CArrowCrossDrawable marker_{field_};
    CSphereDrawable sphere_{sphereMatrix_};
};

}  // namespace nimbrel
