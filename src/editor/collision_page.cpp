// Collision detection page model: range rules, binding, mouse modes, storing the page into
// the item and the preview's drawing rule.
#include "editor/collision_page.h"

#include "editor/controller_modes.h"
#include "preview/manipulators.h"
#include "project/view_options.h"
#include "simulation/simulation_world.h"

namespace nimbrel {

namespace {

// Range flag 32 has no effect of its own; the page's template carries it with the rules.
constexpr int kRangeNoEffect = 32;

template <typename Kind>
std::unique_ptr<Kind> Manipulating(CUnitEditBox* a, CUnitEditBox* b, CUnitEditBox* c)
{
    auto m = std::make_unique<Kind>();
    m->value1 = a;
    m->value2 = b;
    m->value3 = c;
    return m;
}

}  // namespace

CCollisionDetectionPage::CCollisionDetectionPage() : CPlacedControllerPage(kTemplate)
{
    for (CUnitEditBox& box : size_) box.SetRange(CUnitEditBox::AboveMin | kRangeNoEffect, 0.0, 0.0);
    elasticity_.SetRange(CUnitEditBox::ClampMin | kRangeNoEffect, 0.0, 0.0);

    AddManipulator("Move", Manipulating<CMoveManipulator>(&position_[0], &position_[1], &position_[2]));
    AddManipulator("Rotate", Manipulating<CRotateManipulator>(&rotation_[0], &rotation_[1], &rotation_[2]));
    AddManipulator("Size", Manipulating<CSizeManipulator>(&size_[0], &size_[1], &size_[2]));
    AddManipulator("Stretch", Manipulating<CStretchManipulator>(&size_[0], &size_[1], &size_[2]));
    SetManipulator("Move");
    SetControllerModeSteps(Manipulators(), 1.0);
}

CCollisionDetectionPage::~CCollisionDetectionPage() { Bind(nullptr); }

std::unique_ptr<CProjectItem> CCollisionDetectionPage::ConstructItem()
{
    return std::make_unique<CCollisionDetection>();
}

CCollisionDetection* CCollisionDetectionPage::ActiveCollision() const
{
    return static_cast<CCollisionDetection*>(ActiveInstance());
}

void CCollisionDetectionPage::Bind(CCollisionDetection* c)
{
    SetControllerModeSteps(Manipulators(), World() ? World()->GridSpacing() : 1.0);
    CCollisionShape* s = c ? &c->Box() : nullptr;
    Vector3D* position = c ? &c->Position() : nullptr;
    Vector3D* rotation = c ? &c->Orientation() : nullptr;
    Vector3D* size = c ? &c->Size() : nullptr;
    AttachVector(position_, position);
    AttachVector(rotation_, rotation);
    AttachVector(size_, size);
    avoidTime_.AttachValue(s ? &s->AvoidTime() : nullptr);
    avoidStrength_.AttachValue(s ? &s->AvoidStrength() : nullptr);
    elasticity_.AttachValue(s ? &s->Elasticity() : nullptr);
    roughness_.AttachValue(s ? &s->Roughness() : nullptr);
    stickiness_.AttachValue(s ? &s->Stickiness() : nullptr);
}

unsigned CCollisionDetectionPage::ModeFlags(const std::string& modeName)
{
    if (modeName == "Move") return CCollisionDetection::kDrawMove;
    if (modeName == "Rotate") return CCollisionDetection::kDrawRotate;
    if (modeName == "Size" || modeName == "Stretch") return CCollisionDetection::kDrawSize;
    return 0;
}

bool CCollisionDetectionPage::DrawsInstance(const DrawContext& context, CProjectItem& item, bool) const
{
    return &item == ActiveInstance() || context.options.viewAllCollisionShapes;
}

bool CCollisionDetectionPage::ColorEveryCollisionChecked() const
{
    const CCollisionDetection* c = ActiveCollision();
    return c && c->Box().MarkEveryCollision();
}

uint32_t CCollisionDetectionPage::SwatchColour() const
{
    const CCollisionDetection* c = ActiveCollision();
    return c ? c->Box().CollisionColour() : 0u;
}

void CCollisionDetectionPage::FillFromItem()
{
    for (auto& box : position_) box.UpdateDisplay();
    for (auto& box : rotation_) box.UpdateDisplay();
    for (auto& box : size_) box.UpdateDisplay();
    for (CUnitEditBox* box : {static_cast<CUnitEditBox*>(&avoidTime_), static_cast<CUnitEditBox*>(&avoidStrength_),
                              static_cast<CUnitEditBox*>(&elasticity_), static_cast<CUnitEditBox*>(&roughness_),
                              static_cast<CUnitEditBox*>(&stickiness_)})
        box->UpdateDisplay();
    const CCollisionDetection* c = ActiveCollision();
    nameText_ = c ? InstanceNameOf(*c) : std::string();
    ShowParent();
}

bool CCollisionDetectionPage::RedrawsPreview(int control)
{
    switch (control) {
    case kPositionXField:
    case kPositionYField:
    case kPositionZField:
    case kHeadingField:
    case kPitchField:
    case kBankField:
    case kSizeXField:
    case kSizeYField:
    case kSizeZField:
        return true;
    default:
        return false;
    }
}

void CCollisionDetectionPage::Store(CCollisionDetection& c) { RenameInstance(c, nameText_); }

void CCollisionDetectionPage::LeaveField(int control)
{
    CCollisionDetection* c = ActiveCollision();
    if (!c) return;
    Store(*c);
    if (RedrawsPreview(control)) Notify(NM_ITEM_CHANGED);
}

void CCollisionDetectionPage::ClickColorEveryCollision(bool checked)
{
    CCollisionDetection* c = ActiveCollision();
    if (!c) return;
    c->Box().SetMarkEveryCollision(checked);
    Store(*c);
}

void CCollisionDetectionPage::ClickBoxButton()
{
    CCollisionDetection* c = ActiveCollision();
    if (!c) return;
    c->SetShapeKind(CCollisionDetection::kShapeBox);
    Store(*c);
    Notify(NM_REFRESH_PREVIEW);
}

void CCollisionDetectionPage::ColorDialogEnded(bool ok, uint32_t chosen)
{
    CCollisionDetection* c = ActiveCollision();
    if (!c || !ok) return;
    c->Box().SetCollisionColour(chosen);
}

}  // namespace nimbrel
