// Wind item: apply, the view and sphere that follow the field, drawables and project keys.
#include "editor/wind_item.h"

#include <algorithm>

#include "geometry/rotation.h"
#include "preview/controller_drawables.h"
#include "project/block_stream.h"
#include "project/layout_items.h"
#include "project/view_options.h"

namespace nimbrel {

CWind::CWind()
    : field_(*this)
{
    FollowField();
}

CWind::~CWind() = default;

void CWind::CField::Update(double time)
{
    CWindField::Update(time);
    owner_.FollowField();
}

void CWind::FollowField()
{
    const double r = field_.BoundingRadius();
    FollowView(field_);
    sphereMatrix_ = ComposeTransform(field_.WorldPosition(), field_.WorldRotation(), {r, r, r});
}

void CWind::Apply(double time)
{
    field_.SetLocalPosition(Position());
    field_.SetLocalRotation(QuaternionFromHPB(Orientation()));
    field_.Update(time);
}

int CWind::RegisterDrawables(DrawList& list, const CViewOptions& options, unsigned flags)
{
    const DrawStyle arrow = ControllerDrawStyle(options, flags, kDrawRotateTarget);
    const DrawStyle cross = ControllerDrawStyle(options, flags, kDrawMoveTarget);
    marker_.SetGridSpacing(&options.gridSpacing);
    marker_.SetPens(arrow.pen, cross.pen);
    list.Insert(&marker_, "", std::min(arrow.priority, cross.priority));
    // The sphere is listed whatever the radius; at 0 (unbounded) it shrinks to the centre.
    const DrawStyle sphere = ControllerDrawStyle(options, flags, kDrawSphereTarget);
    sphere_.SetPens(sphere.pen);
    list.Insert(&sphere_, "", sphere.priority);
    return 2;
}

void CWind::Write(BlockStream& stream)
{
    stream.WriteVector("Position", Position());
    stream.WriteVector("Rotation", Orientation());
    stream.WriteReal("BoundingRadius", field_.BoundingRadius());
    stream.WriteReal("FalloffPercentage", field_.FalloffFraction());
    stream.WriteReal("ForwardStrength", field_.ForwardStrength());
    stream.WriteReal("InwardStrength", field_.InwardStrength());
    stream.WriteReal("Turbulence", field_.Turbulence());
    stream.WriteReal("SwirlStrength", field_.SwirlStrength());
    WriteParent(stream);
}

namespace {
constexpr std::string_view kKeys[] = {"Position",      "Rotation",   "BoundingRadius", "FalloffPercentage",
                                      "ForwardStrength", "InwardStrength", "Turbulence", "SwirlStrength", kParentLWItemKey};
}

KeyList CWind::FileKeys() const { return kKeys; }

int CWind::Read(BlockStream& stream)
{
    static constexpr RealKey<CWindField> kRealKeys[] = {
        {"BoundingRadius", &CWindField::SetBoundingRadius},
        {"FalloffPercentage", &CWindField::SetFalloffFraction},
        {"ForwardStrength", &CWindField::SetForwardStrength},
        {"InwardStrength", &CWindField::SetInwardStrength},
        {"Turbulence", &CWindField::SetTurbulence},
        {"SwirlStrength", &CWindField::SetSwirlStrength},
    };
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value, kKeys)) == BS_OK) {
        if (!ReadPlacement(stream, key, value)) {
            ReadRealKey(stream, kRealKeys, static_cast<CWindField&>(field_), key, value);
        }
    }
    return rc;
}

std::vector<CSimulationActor*> CWind::Actors() { return {&field_}; }

}  // namespace nimbrel

