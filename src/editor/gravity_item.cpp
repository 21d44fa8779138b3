// Gravity item: apply, marker registration and the project keys.
#include "editor/gravity_item.h"

#include <algorithm>

#include "geometry/rotation.h"
#include "preview/controller_drawables.h"
#include "editor/item_keys.h"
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

// The gravity's keys, in the file's order.
struct CGravity::Keys {
    using S = BlockStream&;
    using K = std::string_view;
    using V = const std::string&;
    static constexpr ItemKey<CGravity> kTable[] = {
        {"Rotation", [](S s, K k, CGravity& g) { s.WriteVector(k, g.orientation_); },
         [](S s, V k, V v, CGravity& g) { ReadVectorKey(s, k, v, g.orientation_); }},
        {"Strength", [](S s, K k, CGravity& g) { s.WriteReal(k, g.actor_.Strength()); },
         [](S s, V k, V v, CGravity& g) { ReadRealInto(s, k, v, [&](double x) { g.actor_.SetStrength(x); }); }},
        {"BoundingRadius", [](S s, K k, CGravity& g) { s.WriteReal(k, g.boundingRadius_); },
         [](S s, V k, V v, CGravity& g) { ReadRealKey(s, k, v, g.boundingRadius_); }},
    };
    static constexpr auto kNames = KeyNames(kTable);
};

void CGravity::Write(BlockStream& stream) { WriteItemKeys(stream, Keys::kTable, *this); }

KeyList CGravity::FileKeys() const { return Keys::kNames; }

int CGravity::Read(BlockStream& stream) { return ReadItemKeys(stream, Keys::kTable, Keys::kNames, *this); }

std::vector<CSimulationActor*> CGravity::Actors() { return {&actor_}; }

}  // namespace nimbrel
