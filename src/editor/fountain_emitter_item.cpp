// The fountain item: applying edited values, project keys and preview registration.
#include "editor/fountain_emitter_item.h"

#include <cmath>

#include "geometry/real_format.h"
#include "geometry/rotation.h"
#include "editor/item_keys.h"
#include "project/block_stream.h"
#include "project/layout_items.h"

namespace nimbrel {

namespace {

std::string TwoReals(double a, double b)
{
    std::string text;
    AppendReal(text, a);
    text += ' ';
    AppendReal(text, b);
    return text;
}

// Two finite reals separated by blanks; false (reported, nothing changed) unless both are
// there.
bool ReadTwoReals(BlockStream& stream, const std::string& key, const std::string& value, double& a, double& b)
{
    double x = 0.0, y = 0.0;
    const char* end = nullptr;
    std::string second;
    if (ParseReal(value.c_str(), x, &end)) second = end;
    if (second.empty() || !ReadReal(second, y) || !std::isfinite(x)) {
        stream.RefuseValue(key, value, "two numbers");
        return false;
    }
    a = x;
    b = y;
    return true;
}

}  // namespace

CFountainEmitterItem::CFountainEmitterItem()
    : emitter_(*this), arrow_(emitter_), cones_(emitter_), sphere_(emitter_.WorldMatrix())
{
    // The emitter reads the edited position at its next update.
    KeepPositionIn(emitter_.EditedPosition());
    MutableView().projection = kProjectionPerspective;
    FollowView(emitter_);
}

void CFountainEmitterItem::CActor::Update(double time)
{
    CFountainEmitter::Update(time);
    owner_.FollowView(*this);
}

CFountainEmitterItem::~CFountainEmitterItem() = default;

void CFountainEmitterItem::Apply(double time)
{
    emitter_.SetLocalRotation(QuaternionFromHPB(Orientation()));
    emitter_.Update(time);
}

int CFountainEmitterItem::RegisterDrawables(DrawList& list, const CViewOptions& options, unsigned flags)
{
    const bool active = (flags & kDrawActive) != 0;
    const ViewPen* normal = &options.normalPen;
    const ViewPen* dynamic = &options.dynamicPen;
    const ViewPen* special = &options.specialPen;

    arrow_.SetGridSpacing(&options.gridSpacing);
    cones_.SetGridSpacing(&options.gridSpacing);
    int count = 0;

    if (active) {
        const ViewPen* arrowPen = (flags & kDrawRotateTarget) ? special : dynamic;
        const ViewPen* crossPen = (flags & kDrawMoveTarget) ? special : dynamic;
        arrow_.SetPens(arrowPen, crossPen);
        list.Insert(&arrow_, "", (flags & kDrawMoveTarget) ? kDrawPriorityHighlighted : kDrawPriorityActive);
    } else {
        arrow_.SetPens(normal, normal);
        list.Insert(&arrow_, "", kDrawPriorityInactive);
    }
    ++count;

    if (active || (flags & kDrawSpreadTarget)) {
        const bool target = (flags & kDrawSpreadTarget) != 0;
        const ViewPen* pen = target ? special : dynamic;
        cones_.SetPens(pen, pen);
        list.Insert(&cones_, "", target ? kDrawPriorityHighlighted : kDrawPriorityActive);
        ++count;
    }

    if (active || (flags & kDrawSizeTarget)) {
        const bool target = (flags & kDrawSizeTarget) != 0;
        sphere_.SetPens(target ? special : dynamic);
        list.Insert(&sphere_, "", target ? kDrawPriorityHighlighted : kDrawPriorityActive);
        ++count;
    }
    return count;
}

// The fountain's keys, in the file's order.
struct CFountainEmitterItem::Keys {
    using S = BlockStream&;
    using K = std::string_view;
    using V = const std::string&;
    using F = CFountainEmitterItem;
    static constexpr ItemKey<F> kTable[] = {
        {"Position", [](S s, K k, F& f) { s.WriteVector(k, f.emitter_.LocalPosition()); }, ReadPlacementKey<F>},
        {"Rotation", [](S s, K k, F& f) { s.WriteVector(k, f.Orientation()); }, ReadPlacementKey<F>},
        {"Size", [](S s, K k, F& f) { s.WriteVector(k, f.emitter_.LocalSize()); },
         [](S s, V k, V v, F& f) { ReadVectorKey(s, k, v, f.emitter_.EditedSize()); }},
        {"BirthRate", [](S s, K k, F& f) { s.WriteReal(k, f.emitter_.Parameters().birthRate); },
         [](S s, V k, V v, F& f) {
             // The rate is never negative (the page clamps it the same way).
             ReadRealInto(s, k, v, [&](double rate) { f.emitter_.Parameters().birthRate = rate > 0.0 ? rate : 0.0; });
         }},
        {"BirthSpeed",
         [](S s, K k, F& f) { s.WritePair(k, TwoReals(f.emitter_.Parameters().minSpeed, f.emitter_.Parameters().maxSpeed)); },
         [](S s, V k, V v, F& f) {
             ReadTwoReals(s, k, v, f.emitter_.Parameters().minSpeed, f.emitter_.Parameters().maxSpeed);
         }},
        {"SpreadAngle",
         [](S s, K k, F& f) {
             s.WritePair(k, TwoReals(f.emitter_.Parameters().minSpread, f.emitter_.Parameters().maxSpread));
         },
         [](S s, V k, V v, F& f) {
             ReadTwoReals(s, k, v, f.emitter_.Parameters().minSpread, f.emitter_.Parameters().maxSpread);
         }},
        {"ShapeType", [](S s, K k, F&) { s.WritePair(k, "SPHERE "); }, [](S, V, V, F& f) { f.shape_ = kShapeEllipse; }},
        {kParentLWItemKey, WriteParentKey<F>, ReadPlacementKey<F>},
    };
    static constexpr auto kNames = KeyNames(kTable);
};

void CFountainEmitterItem::Write(BlockStream& stream) { WriteItemKeys(stream, Keys::kTable, *this); }

KeyList CFountainEmitterItem::FileKeys() const { return Keys::kNames; }

int CFountainEmitterItem::Read(BlockStream& stream) { return ReadItemKeys(stream, Keys::kTable, Keys::kNames, *this); }

std::vector<CSimulationActor*> CFountainEmitterItem::Actors() { return {&emitter_}; }


}  // namespace nimbrel
