// Wind item: apply, the view and sphere that follow the field, drawables and project keys.
#include "editor/wind_item.h"

#include <algorithm>

#include "geometry/rotation.h"
#include "preview/controller_drawables.h"
#include "editor/item_keys.h"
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

// The wind's keys, in the file's order.
struct CWind::Keys {
    using S = BlockStream&;
    using V = const std::string&;
    static constexpr ItemKey<CWind> kTable[] = {
        {"Position", [](S s, std::string_view k, CWind& w) { s.WriteVector(k, w.Position()); }, ReadPlacementKey<CWind>},
        {"Rotation", [](S s, std::string_view k, CWind& w) { s.WriteVector(k, w.Orientation()); }, ReadPlacementKey<CWind>},
        {"BoundingRadius", [](S s, std::string_view k, CWind& w) { s.WriteReal(k, w.field_.BoundingRadius()); },
         [](S s, V k, V v, CWind& w) { ReadRealInto(s, k, v, [&](double x) { w.field_.SetBoundingRadius(x); }); }},
        {"FalloffPercentage", [](S s, std::string_view k, CWind& w) { s.WriteReal(k, w.field_.FalloffFraction()); },
         [](S s, V k, V v, CWind& w) { ReadRealInto(s, k, v, [&](double x) { w.field_.SetFalloffFraction(x); }); }},
        {"ForwardStrength", [](S s, std::string_view k, CWind& w) { s.WriteReal(k, w.field_.ForwardStrength()); },
         [](S s, V k, V v, CWind& w) { ReadRealInto(s, k, v, [&](double x) { w.field_.SetForwardStrength(x); }); }},
        {"InwardStrength", [](S s, std::string_view k, CWind& w) { s.WriteReal(k, w.field_.InwardStrength()); },
         [](S s, V k, V v, CWind& w) { ReadRealInto(s, k, v, [&](double x) { w.field_.SetInwardStrength(x); }); }},
        {"Turbulence", [](S s, std::string_view k, CWind& w) { s.WriteReal(k, w.field_.Turbulence()); },
         [](S s, V k, V v, CWind& w) { ReadRealInto(s, k, v, [&](double x) { w.field_.SetTurbulence(x); }); }},
        {"SwirlStrength", [](S s, std::string_view k, CWind& w) { s.WriteReal(k, w.field_.SwirlStrength()); },
         [](S s, V k, V v, CWind& w) { ReadRealInto(s, k, v, [&](double x) { w.field_.SetSwirlStrength(x); }); }},
        {kParentLWItemKey, WriteParentKey<CWind>, ReadPlacementKey<CWind>},
    };
    static constexpr auto kNames = KeyNames(kTable);
};

void CWind::Write(BlockStream& stream) { WriteItemKeys(stream, Keys::kTable, *this); }

KeyList CWind::FileKeys() const { return Keys::kNames; }

int CWind::Read(BlockStream& stream) { return ReadItemKeys(stream, Keys::kTable, Keys::kNames, *this); }

std::vector<CSimulationActor*> CWind::Actors() { return {&field_}; }

}  // namespace nimbrel

