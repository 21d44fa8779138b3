// CCamera: the project item through which the preview can look at the scene. Its placement
// is a positioned actor (it may ride on a host item), it may aim at another host item, and
// its view spec is the view source that the preview renders through. Drawn as a camera icon.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/matrix4d.h"
#include "geometry/quaternion.h"
#include "geometry/vector3d.h"
#include "host_api/host_interface.h"
#include "preview/camera_icon.h"
#include "preview/view_spec.h"
#include "preview/view_volume.h"
#include "project/project_item.h"
#include "simulation/positioned_actor.h"

namespace nimbrel {

class CCamera : public CProjectItem, public CPositionedActor {
public:
    static constexpr double kMinZoom = 0.005;
    static constexpr int8_t kActivePriority = 5;

    CCamera();

    // Sets the local placement from position and rotation and the view's window and
    // projection from the projection, then evaluates at the time.
    void Apply(double time) override;
    // Chooses the icon's pen (the active-item pen when flags has kDrawActive, else the
    // normal pen) and inserts the icon, priority 5 when active and 0 otherwise. Returns 1.
    int RegisterDrawables(DrawList& list, const CViewOptions& options, unsigned flags) override;
    // "Position", "Rotation", "Zoom", "Projection", then "ParentLWItem" and "TargetLWItem"
    // when those items are in the host's item list.
    void Write(BlockStream& stream) override;
    int Read(BlockStream& stream) override;
    KeyList FileKeys() const override;
    std::vector<CSimulationActor*> Actors() override { return {this}; }
    CViewSpec* ViewSource() override { return &view_; }

    // The placement evaluation, then the aim at the target, the view and the icon's
    // transform. The world calls it at every step, so the view follows animated host items.
    void Update(double time) override;
    void ApplyToSet(CParticleSet&) final {}
    void ApplyToParticle(Particle&) final {}
    // Its Update places the view only, so it does not part the walk of its neighbours.
    PassKind Kind() const override { return PassKind::kNoParticles; }

    // The edited values; the page's edit boxes attach to them.
    Vector3D& Position() { return position_; }
    Vector3D& Rotation() { return rotation_; }  // heading, pitch, bank, radians
    double& Zoom() { return zoom_; }
    const Vector3D& Position() const { return position_; }
    const Vector3D& Rotation() const { return rotation_; }
    double Zoom() const { return zoom_; }
    int16_t Projection() const { return projection_; }
    // 1 perspective, 2 parallel; other values are refused.
    bool SetProjection(int projection);

    // The host item the camera aims at, or none.
    HostItemID Target() const { return target_; }
    void SetTarget(HostItemID target) { target_ = target; }

    // The icon is scaled by the value behind the pointer (the grid spacing), 1 without one.
    void SetIconScale(const double* scale) { iconScale_ = scale; }
    const double* IconScale() const { return iconScale_; }

    CViewSpec& View() { return view_; }
    const CViewSpec& View() const { return view_; }
    CViewVolume& PerspectiveWindow() { return perspectiveWindow_; }
    CViewVolume& ParallelWindow() { return parallelWindow_; }
    // The orientation the view looks with: the world orientation, turned to the target.
    const Quaternion& ViewOrientation() const { return aim_; }
    const Matrix4D& DrawMatrix() const { return drawMatrix_; }
    CCameraIcon& Icon() { return icon_; }
    const CCameraIcon& Icon() const { return icon_; }

private:
    struct Keys;

    Vector3D position_{0.0, 1.0, -5.0};
    Vector3D rotation_;
    double zoom_ = 3.2;
    int16_t projection_ = kProjectionPerspective;
    HostItemID target_ = nullptr;
    CViewSpec view_;
    // Camera views clip at the four side planes only.
    CPerspectiveViewVolume perspectiveWindow_{{-1, -1, -1}, {1, 1, 1}, 15};
    CParallelViewVolume parallelWindow_{{-1, -1, -1}, {1, 1, 1}, 15};
    const double* iconScale_ = nullptr;
    Quaternion aim_;
    Matrix4D drawMatrix_;
    CCameraIcon icon_{&drawMatrix_};
};

}  // namespace nimbrel
