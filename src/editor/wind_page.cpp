// Wind page model: range rules, binding, mouse modes and storing the page into the item.
#include "editor/wind_page.h"

#include "editor/controller_modes.h"
#include "preview/manipulators.h"
#include "simulation/simulation_world.h"

namespace nimbrel {

namespace {

// The radius box carries rule 33: ClampMin and bit 32, which has no effect.
constexpr int kRangeNoEffect = 32;

}  // namespace

CWindPage::CWindPage() : CPlacedControllerPage(kTemplate)
{
    boundingRadius_.SetRange(CUnitEditBox::ClampMin | kRangeNoEffect, 0.0, 0.0);
    falloff_.SetRange(CUnitEditBox::ClampMin | CUnitEditBox::ClampMax, 0.0, 1.0);

    AddManipulator("Move", MakeManipulator<CMoveManipulator>(&position_[0], &position_[1], &position_[2]));
    AddManipulator("Rotate", MakeManipulator<CRotateManipulator>(&rotation_[0], &rotation_[1], &rotation_[2]));
    AddManipulator("Bounding Sphere", MakeManipulator<CValueManipulator>(&boundingRadius_));
    AddManipulator("Strength", MakeManipulator<CValueManipulator>(&strength_));
    AddManipulator("Inward Strength", MakeManipulator<CValueManipulator>(&inward_));
    SetManipulator("Move");
    SetControllerModeSteps(Manipulators(), 1.0);
}

CWindPage::~CWindPage() { Bind(nullptr); }

std::unique_ptr<CProjectItem> CWindPage::ConstructItem() { return std::make_unique<CWind>(); }

CWind* CWindPage::ActiveWind() const { return static_cast<CWind*>(ActiveInstance()); }

void CWindPage::Bind(CWind* w)
{
    SetControllerModeSteps(Manipulators(), World() ? World()->GridSpacing() : 1.0);
    CWindField* f = w ? &w->Field() : nullptr;
    AttachVector(position_, w ? &w->Position() : nullptr);
    AttachVector(rotation_, w ? &w->Orientation() : nullptr);
    boundingRadius_.AttachValue(f ? &f->BoundingRadius() : nullptr);
    falloff_.AttachValue(f ? &f->FalloffFraction() : nullptr);
    strength_.AttachValue(f ? &f->ForwardStrength() : nullptr);
    turbulence_.AttachValue(f ? &f->Turbulence() : nullptr);
    swirl_.AttachValue(f ? &f->SwirlStrength() : nullptr);
    inward_.AttachValue(f ? &f->InwardStrength() : nullptr);
}

unsigned CWindPage::ModeHighlight(std::string_view mode) const { return ControllerModeFlags(mode); }

void CWindPage::FillFromItem()
{
    for (auto& box : position_) box.UpdateDisplay();
    for (auto& box : rotation_) box.UpdateDisplay();
    boundingRadius_.UpdateDisplay();
    falloff_.UpdateDisplay();
    strength_.UpdateDisplay();
    turbulence_.UpdateDisplay();
    swirl_.UpdateDisplay();
    inward_.UpdateDisplay();
    const CWind* w = ActiveWind();
    nameText_ = w ? InstanceNameOf(*w) : std::string();
    ShowParent();
}

bool CWindPage::RedrawsPreview(int control)
{
    switch (control) {
    case kBoundingRadiusField:
    case kPositionXField:
    case kPositionYField:
    case kPositionZField:
    case kHeadingField:
    case kPitchField:
    case kBankField:
        return true;
    default:
        return false;
    }
}

void CWindPage::LeaveField(int control)
{
    CWind* w = ActiveWind();
    if (!w) return;
    RenameInstance(*w, nameText_);
    if (RedrawsPreview(control)) Notify(NM_ITEM_CHANGED);
}

}  // namespace nimbrel
