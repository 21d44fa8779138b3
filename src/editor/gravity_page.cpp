// Gravity page model: binding, mouse modes and storing the page into the item.
#include "editor/gravity_page.h"

#include "editor/controller_modes.h"
#include "preview/manipulators.h"
#include "simulation/simulation_world.h"

namespace nimbrel {

CGravityPage::CGravityPage() : CControllerPage(kTemplate)
{
    auto rotate = std::make_unique<CRotateManipulator>();
    rotate->value1 = &rotation_[0];
    rotate->value2 = &rotation_[1];
    rotate->value3 = &rotation_[2];
    auto strength = std::make_unique<CValueManipulator>();
    strength->value1 = &strength_;
    AddManipulator("Rotate", std::move(rotate));
    AddManipulator("Strength", std::move(strength));
    SetManipulator("Rotate");
    SetControllerModeSteps(Manipulators(), 1.0);
}

CGravityPage::~CGravityPage() { Bind(nullptr); }

std::unique_ptr<CProjectItem> CGravityPage::ConstructItem() { return std::make_unique<CGravity>(); }

CGravity* CGravityPage::ActiveGravity() const { return static_cast<CGravity*>(ActiveInstance()); }

void CGravityPage::Bind(CGravity* g)
{
    SetControllerModeSteps(Manipulators(), World() ? World()->GridSpacing() : 1.0);
    AttachVector(rotation_, g ? &g->Orientation() : nullptr);
    strength_.AttachValue(g ? &g->Strength() : nullptr);
    boundingRadius_.AttachValue(g ? &g->BoundingRadius() : nullptr);
}

unsigned CGravityPage::ModeHighlight(std::string_view mode) const { return ControllerModeFlags(mode); }

void CGravityPage::FillFromItem()
{
    for (auto& box : rotation_) box.UpdateDisplay();
    strength_.UpdateDisplay();
    boundingRadius_.UpdateDisplay();
    const CGravity* g = ActiveGravity();
    nameText_ = g ? InstanceNameOf(*g) : std::string();
}

bool CGravityPage::RedrawsPreview(int control)
{
    return control == kHeadingField || control == kPitchField || control == kBankField ||
           control == kBoundingRadiusField;
}

void CGravityPage::LeaveField(int control)
{
    CGravity* g = ActiveGravity();
    if (!g) return;
    RenameInstance(*g, nameText_);
    if (RedrawsPreview(control)) Notify(NM_ITEM_CHANGED);
}

}  // namespace nimbrel
