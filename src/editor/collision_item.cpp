// Collision detection item: apply, the view that follows the box, drawables and project keys.
#include "editor/collision_item.h"

#include <algorithm>
#include <string>

#include "geometry/rotation.h"
#include "preview/controller_drawables.h"
#include "editor/item_keys.h"
#include "project/block_stream.h"
#include "project/layout_items.h"
#include "project/view_options.h"
#include "simulation/color_path.h"

namespace nimbrel {

CCollisionDetection::CCollisionDetection()
    : box_(*this)
{
    FollowBox();
}

CCollisionDetection::~CCollisionDetection() = default;

void CCollisionDetection::CBox::Update(double time)
{
    CCollisionBox::Update(time);
    owner_.FollowBox();
}

void CCollisionDetection::FollowBox()
{
    FollowView(box_);
}

void CCollisionDetection::Apply(double time)
{
    box_.SetLocalPosition(Position());
    box_.SetLocalRotation(QuaternionFromHPB(Orientation()));
    box_.SetLocalSize(size_);
    box_.Update(time);
}

int CCollisionDetection::RegisterDrawables(DrawList& list, const CViewOptions& options, unsigned flags)
{
    const DrawStyle arrow = ControllerDrawStyle(options, flags, kDrawRotate);
    const DrawStyle cross = ControllerDrawStyle(options, flags, kDrawMove);
    const DrawStyle cube = ControllerDrawStyle(options, flags, kDrawSize);
    marker_.SetGridSpacing(&options.gridSpacing);
    marker_.SetPens(arrow.pen, cross.pen);
    list.Insert(&marker_, "", std::min(arrow.priority, cross.priority));
    cube_.SetPens(cube.pen);
    list.Insert(&cube_, "", cube.priority);
    return 2;
}

// The collision box's keys, in the file's order.
struct CCollisionDetection::Keys {
    using S = BlockStream&;
    using K = std::string_view;
    using V = const std::string&;
    using C = CCollisionDetection;
    static constexpr ItemKey<C> kTable[] = {
        {"Position", [](S s, K k, C& c) { s.WriteVector(k, c.Position()); }, ReadPlacementKey<C>},
        {"Rotation", [](S s, K k, C& c) { s.WriteVector(k, c.Orientation()); }, ReadPlacementKey<C>},
        {"Size", [](S s, K k, C& c) { s.WriteVector(k, c.size_); },
         [](S s, V k, V v, C& c) { ReadVectorKey(s, k, v, c.size_); }},
        {"AlwaysSetTime", [](S s, K k, C& c) { s.WriteInteger(k, c.box_.MarkEveryCollision() ? 1 : 0); },
         [](S s, V k, V v, C& c) {
             bool flag = false;
             if (ReadFlagKey(s, k, v, flag)) c.box_.SetMarkEveryCollision(flag);
         }},
        {"Elasticity", [](S s, K k, C& c) { s.WriteReal(k, c.box_.Elasticity()); },
         [](S s, V k, V v, C& c) { ReadRealInto(s, k, v, [&](double x) { c.box_.SetElasticity(x); }); }},
        {"ShapeType", [](S s, K k, C&) { s.WritePair(k, "BOX "); }, [](S, V, V, C& c) { c.SetShapeKind(kShapeBox); }},
        {"CollisionColor", [](S s, K k, C& c) { s.WritePair(k, ColourToText(c.box_.CollisionColour())); },
         [](S s, V k, V v, C& c) {
             uint32_t colour = 0;
             if (ColourFromText(v.c_str(), colour))
                 c.box_.SetCollisionColour(colour);
             else
                 s.RefuseValue(k, v, "four numbers from 0 to 255 in parentheses");
         }},
        {"Roughness", [](S s, K k, C& c) { s.WriteReal(k, c.box_.Roughness()); },
         [](S s, V k, V v, C& c) { ReadRealInto(s, k, v, [&](double x) { c.box_.SetRoughness(x); }); }},
        {"Stickiness", [](S s, K k, C& c) { s.WriteReal(k, c.box_.Stickiness()); },
         [](S s, V k, V v, C& c) { ReadRealInto(s, k, v, [&](double x) { c.box_.SetStickiness(x); }); }},
        {"AvoidTime", [](S s, K k, C& c) { s.WriteReal(k, c.box_.AvoidTime()); },
         [](S s, V k, V v, C& c) { ReadRealInto(s, k, v, [&](double x) { c.box_.SetAvoidTime(x); }); }},
        {"AvoidStrength", [](S s, K k, C& c) { s.WriteReal(k, c.box_.AvoidStrength()); },
         [](S s, V k, V v, C& c) { ReadRealInto(s, k, v, [&](double x) { c.box_.SetAvoidStrength(x); }); }},
        {kParentLWItemKey, WriteParentKey<C>, ReadPlacementKey<C>},
    };
    static constexpr auto kNames = KeyNames(kTable);
};

void CCollisionDetection::Write(BlockStream& stream) { WriteItemKeys(stream, Keys::kTable, *this); }

KeyList CCollisionDetection::FileKeys() const { return Keys::kNames; }

int CCollisionDetection::Read(BlockStream& stream) { return ReadItemKeys(stream, Keys::kTable, Keys::kNames, *this); }

std::vector<CSimulationActor*> CCollisionDetection::Actors() { return {&box_}; }

}  // namespace nimbrel
