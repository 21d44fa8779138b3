// Collision detection item: apply, the view that follows the box, drawables and project keys.
#include "editor/collision_item.h"

#include <algorithm>
#include <string>

#include "geometry/rotation.h"
#include "preview/controller_drawables.h"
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

void CCollisionDetection::Write(BlockStream& stream)
{
    stream.WriteVector("Position", Position());
    stream.WriteVector("Rotation", Orientation());
    stream.WriteVector("Size", size_);
    stream.WriteInteger("AlwaysSetTime", box_.MarkEveryCollision() ? 1 : 0);
    stream.WriteReal("Elasticity", box_.Elasticity());
    stream.WritePair("ShapeType", "BOX ");
    stream.WritePair("CollisionColor", ColourToText(box_.CollisionColour()));
    stream.WriteReal("Roughness", box_.Roughness());
    stream.WriteReal("Stickiness", box_.Stickiness());
    stream.WriteReal("AvoidTime", box_.AvoidTime());
    stream.WriteReal("AvoidStrength", box_.AvoidStrength());
    WriteParent(stream);
}

namespace {
constexpr std::string_view kKeys[] = {"Position",       "Rotation",  "Size",       "AlwaysSetTime",
                                      "Elasticity",     "ShapeType", "CollisionColor", "Roughness",
                                      "Stickiness",     "AvoidTime", "AvoidStrength", kParentLWItemKey};
}

KeyList CCollisionDetection::FileKeys() const { return kKeys; }

int CCollisionDetection::Read(BlockStream& stream)
{
    static constexpr RealKey<CCollisionShape> kRealKeys[] = {
        {"Elasticity", &CCollisionShape::SetElasticity},
        {"Roughness", &CCollisionShape::SetRoughness},
        {"Stickiness", &CCollisionShape::SetStickiness},
        {"AvoidTime", &CCollisionShape::SetAvoidTime},
        {"AvoidStrength", &CCollisionShape::SetAvoidStrength},
    };
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value, kKeys)) == BS_OK) {
        if (ReadPlacement(stream, key, value)) continue;
        if (key == "Size") {
            ReadVectorKey(stream, key, value, size_);
        } else if (key == "AlwaysSetTime") {
            bool flag = false;
            if (ReadFlagKey(stream, key, value, flag)) box_.SetMarkEveryCollision(flag);
        } else if (key == "ShapeType") {
            SetShapeKind(kShapeBox);
        } else if (key == "CollisionColor") {
            uint32_t colour = 0;
            if (ColourFromText(value.c_str(), colour))
                box_.SetCollisionColour(colour);
            else
                stream.RefuseValue(key, value, "four numbers from 0 to 255 in parentheses");
        } else {
            ReadRealKey(stream, kRealKeys, static_cast<CCollisionShape&>(box_), key, value);
        }
    }
    return rc;
}

std::vector<CSimulationActor*> CCollisionDetection::Actors() { return {&box_}; }

}  // namespace nimbrel
