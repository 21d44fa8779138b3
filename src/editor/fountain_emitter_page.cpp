// The fountain page model: box binding and ranges, mouse targets, commits and preview
// registration.
#include "editor/fountain_emitter_page.h"

#include <algorithm>
#include <numbers>

#include "preview/manipulators.h"
#include "project/view_options.h"
#include "simulation/simulation_world.h"

namespace nimbrel {

namespace {

constexpr double kFullTurn = 2.0 * std::numbers::pi;

}  // namespace

CFountainPage::CFountainPage(const CViewOptions* options) : CPlacedControllerPage(kFountainPageTemplate), options_(options)
{
    birthRate_.SetRange(CUnitEditBox::ClampMin, 0.0, 0.0);
    for (CUnitEditBox& box : size_) box.SetRange(CUnitEditBox::ClampMin, 0.0, 0.0);
    // The spread boxes refer to each other's values; Bind sets them with the item's.

    AddManipulator(kTargetMove, MakeManipulator<CMoveManipulator>(&position_[0], &position_[1], &position_[2]));
    AddManipulator(kTargetRotate, MakeManipulator<CRotateManipulator>(&rotation_[0], &rotation_[1], &rotation_[2]));
    AddManipulator(kTargetSize, MakeManipulator<CSizeManipulator>(&size_[0], &size_[1], &size_[2]));
    AddManipulator(kTargetStretch, MakeManipulator<CStretchManipulator>(&size_[0], &size_[1], &size_[2]));
    AddManipulator(kTargetSpread, MakeManipulator<CRangeManipulator>(&minSpread_, &maxSpread_));
    AddManipulator(kTargetBirthRate, MakeManipulator<CValueManipulator>(&birthRate_));
    SetManipulator(kTargetMove);
}

CFountainPage::~CFountainPage() { Bind(nullptr); }

std::unique_ptr<CProjectItem> CFountainPage::ConstructItem() { return std::make_unique<CFountainEmitterItem>(); }

CFountainEmitterItem* CFountainPage::ActiveFountain() const
{
    return static_cast<CFountainEmitterItem*>(ActiveInstance());
}

double CFountainPage::GridSpacing() const
{
    if (options_) return options_->gridSpacing;
    return World() ? World()->GridSpacing() : 1.0;
}

void CFountainPage::Bind(CFountainEmitterItem* item)
{
    // Steps are set at every bind: the grid spacing may have changed since.
    const double spacing = GridSpacing();
    for (auto& e : Manipulators()) e.object->step = StepForTarget(e.name, spacing);

    RateEmitterParameters* q = item ? &item->Parameters() : nullptr;
    minSpread_.SetRange(CUnitEditBox::ClampMin | CUnitEditBox::ClampUpperRef, 0.0, 0.0, nullptr,
                        q ? &q->maxSpread : nullptr);
    maxSpread_.SetRange(CUnitEditBox::ClampMax | CUnitEditBox::ClampLowerRef, 0.0, kFullTurn,
                        q ? &q->minSpread : nullptr);

    Vector3D* position = item ? &item->Position() : nullptr;
    Vector3D* rotation = item ? &item->Rotation() : nullptr;
    Vector3D* size = item ? &item->Size() : nullptr;
    AttachVector(position_, position);
    AttachVector(rotation_, rotation);
    AttachVector(size_, size);
    minSpeed_.AttachValue(q ? &q->minSpeed : nullptr);
    maxSpeed_.AttachValue(q ? &q->maxSpeed : nullptr);
    birthRate_.AttachValue(q ? &q->birthRate : nullptr);
    maxSpread_.AttachValue(q ? &q->maxSpread : nullptr);
    minSpread_.AttachValue(q ? &q->minSpread : nullptr);
}

double CFountainPage::StepForTarget(const std::string& target, double gridSpacing)
{
    if (target == kTargetMove || target == kTargetSize || target == kTargetStretch) return gridSpacing * 0.01;
    if (target == kTargetRotate || target == kTargetSpread) return kAngleStepPerPixel;
    if (target == kTargetBirthRate) return 1.0;
    return 0.0;
}

std::string CFountainPage::MouseTarget() const
{
    const CManipulator* active = ActiveManipulator();
    if (!active) return {};
    auto* e = Manipulators().FindByObject(active);
    return e ? e->name : std::string();
}

unsigned CFountainPage::DrawFlagsForTarget(const std::string& target)
{
    if (target == kTargetMove) return kDrawActive | kDrawMoveTarget;
    if (target == kTargetRotate) return kDrawActive | kDrawRotateTarget;
    if (target == kTargetSpread) return kDrawActive | kDrawSpreadTarget;
    if (target == kTargetSize || target == kTargetStretch) return kDrawActive | kDrawSizeTarget;
    return kDrawActive;
}

bool CFountainPage::DrawsInstance(const DrawContext& context, CProjectItem& item, bool highlighted) const
{
    // A fountain is not drawn in its own view.
    return !context.SeenFromItself(item) && (highlighted || context.options.viewAllFountains);
}

void CFountainPage::ClampToFieldRanges(CFountainEmitterItem& item)
{
    RateEmitterParameters& q = item.Parameters();
    if (!(q.birthRate > 0.0)) q.birthRate = 0.0;
    // The minimum is held at 0 and at the maximum, then the maximum at the minimum and a full
    // turn, as the two boxes do.
    if (!(q.minSpread > 0.0)) q.minSpread = 0.0;
    if (q.minSpread > q.maxSpread) q.minSpread = std::max(q.maxSpread, 0.0);
    if (!(q.maxSpread < kFullTurn)) q.maxSpread = kFullTurn;
    if (q.maxSpread < q.minSpread) q.maxSpread = q.minSpread;
    Vector3D& size = item.Size();
    for (double* s : {&size.x, &size.y, &size.z})
        if (!(*s > 0.0)) *s = 0.0;
}

void CFountainPage::Commit(const std::string& typedName, CommitCause cause)
{
    CFountainEmitterItem* item = ActiveFountain();
    if (!item) return;
    ClampToFieldRanges(*item);
    RenameInstance(*item, typedName);  // renames when the name changed, then applies
    if (cause == CommitCause::kPlacement)
        Notify(NM_ITEM_CHANGED);
    else if (cause == CommitCause::kShape)
        Notify(NM_REFRESH_PREVIEW);
}

}  // namespace nimbrel
