// The fountain item: applying edited values, project keys and preview registration.
#include "editor/fountain_emitter_item.h"

#include <cmath>

#include "geometry/real_format.h"
#include "geometry/rotation.h"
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

constexpr std::string_view kKeys[] = {"Position",  "Rotation",    "Size",     "BirthRate",
                                      "BirthSpeed", "SpreadAngle", "ShapeType", kParentLWItemKey};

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

void CFountainEmitterItem::Write(BlockStream& stream)
{
    const RateEmitterParameters& q = emitter_.Parameters();
    stream.WriteVector("Position", emitter_.LocalPosition());
    stream.WriteVector("Rotation", Orientation());
    stream.WriteVector("Size", emitter_.LocalSize());
    stream.WriteReal("BirthRate", q.birthRate);
    stream.WritePair("BirthSpeed", TwoReals(q.minSpeed, q.maxSpeed));
    stream.WritePair("SpreadAngle", TwoReals(q.minSpread, q.maxSpread));
    stream.WritePair("ShapeType", "SPHERE ");
    WriteParent(stream);
}

KeyList CFountainEmitterItem::FileKeys() const { return kKeys; }

int CFountainEmitterItem::Read(BlockStream& stream)
{
    RateEmitterParameters& q = emitter_.Parameters();
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value, kKeys)) == BS_OK) {
        if (ReadPlacement(stream, key, value)) continue;
        if (key == "Size") {
            ReadVectorKey(stream, key, value, emitter_.EditedSize());
        } else if (key == "BirthRate") {
            double rate = 0.0;
            // The rate is never negative (the page clamps it the same way).
            if (ReadRealKey(stream, key, value, rate)) q.birthRate = rate > 0.0 ? rate : 0.0;
        } else if (key == "BirthSpeed") {
            ReadTwoReals(stream, key, value, q.minSpeed, q.maxSpeed);
        } else if (key == "SpreadAngle") {
            ReadTwoReals(stream, key, value, q.minSpread, q.maxSpread);
        } else if (key == "ShapeType") {
            shape_ = kShapeEllipse;
        }
    }
    return rc;
}

std::vector<CSimulationActor*> CFountainEmitterItem::Actors() { return {&emitter_}; }


}  // namespace nimbrel
