// Gravity item: apply, marker registration and the project keys.
#include "editor/gravity_item.h"

#include <algorithm>

#include "geometry/rotation.h"
#include "preview/controller_drawables.h"
#include "project/block_stream.h"
#include "project/view_options.h"

namespace nimbrel {

CGravity::CGravity() = default;

CGravity::~CGravity() = default;

void CGravity::Apply(double time)
{
    actor_.SetLocalRotation(QuaternionFromHPB(orientation_));
    actor_.Update(time);
}

int CGravity::RegisterDrawables(DrawList& list, const CViewOptions& options, unsigned flags)
{
    // Gravity has no position to move: only its arrow can be the highlighted part.
    const DrawStyle arrow = ControllerDrawStyle(options, flags, kDrawRotateTarget);
    const DrawStyle cross = ControllerDrawStyle(options, flags, 0);
    marker_.SetGridSpacing(&options.gridSpacing);
    marker_.SetPens(arrow.pen, cross.pen);
    list.Insert(&marker_, "", std::min(arrow.priority, cross.priority));
    return 1;
}

void CGravity::Write(BlockStream& stream)
{
    stream.WriteVector("Rotation", orientation_);
    stream.WriteReal("Strength", actor_.Strength());
    stream.WriteReal("BoundingRadius", boundingRadius_);
}

namespace {
constexpr std::string_view kKeys[] = {"Rotation", "Strength", "BoundingRadius"};
}

KeyList CGravity::FileKeys() const { return kKeys; }

int CGravity::Read(BlockStream& stream)
{
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value, kKeys)) == BS_OK) {
        double number = 0.0;
        if (key == "Rotation") {
            ReadVectorKey(stream, key, value, orientation_);
        } else if (key == "Strength") {
            if (ReadRealKey(stream, key, value, number)) actor_.SetStrength(number);
        } else if (key == "BoundingRadius") {
            ReadRealKey(stream, key, value, boundingRadius_);
        }
    }
    return rc;
}

std::vector<CSimulationActor*> CGravity::Actors() { return {&actor_}; }

}  // namespace nimbrel
