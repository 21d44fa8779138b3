// CGravityPage: the page model of the gravity controllers (dialog 125, type "Gravity"). It
// creates and removes gravity items with their actors and registry entries, binds its edit
// boxes and its "Rotate" and "Strength" mouse modes to the active item, and stores the page
// into the item as leaving its fields does.
#pragma once

#include <string>

#include "controls/unit_edit_box.h"
#include "editor/controller_page.h"
#include "editor/gravity_item.h"

namespace nimbrel {

class CGravityPage : public CControllerPage {
public:
    static constexpr int kTemplate = 125;
    enum Control : int {
        kNameField = 1029,
        kAffectedParticlesList = 1060,
        kHeadingField = 1181,
        kPitchField = 1182,
        kBankField = 1183,
        kStrengthField = 1041,
        kBoundingRadiusField = 1178,  // hidden, with its label
    };

    // Mouse modes "Rotate" (the default) and "Strength".
    CGravityPage();
    ~CGravityPage() override;

    std::string GetTypeName() const override { return "Gravity"; }

    // The page's controls as the window shows them.
    COrientationEditBox& RotationBox(int axis) { return rotation_[axis]; }
    CAccelerationEditBox& StrengthBox() { return strength_; }
    CLengthEditBox& BoundingRadiusBox() { return boundingRadius_; }
    const std::string& NameText() const { return nameText_; }
    void SetNameText(const std::string& text) { nameText_ = text; }
    // The controls take input only while an item is active.
    bool ControlsEnabled() const { return ActiveGravity() != nullptr; }

    // Shows the active item's values in every control.
    void FillFromItem() override;
    // Leaving a field: the page is stored into the item (the name renames it, then Apply at
    // the world's time); after the orientation and bounding radius fields the main dialog is
    // also sent NM_ITEM_CHANGED. Nothing happens without an active item.
    void LeaveField(int control);
    // Whether leaving the control asks the main dialog to redraw the preview.
    static bool RedrawsPreview(int control);

    CGravity* ActiveGravity() const;

protected:
    std::unique_ptr<CProjectItem> ConstructItem() override;
    bool UsesInstanceRegistry() const override { return true; }
    // Binding also sets the modes' steps for the world's grid spacing.
    void BindActive() override { Bind(ActiveGravity()); }
    unsigned ModeHighlight(std::string_view mode) const override;

private:
    void Bind(CGravity* gravity);

    COrientationEditBox rotation_[3];
    CAccelerationEditBox strength_;
    CLengthEditBox boundingRadius_;
    std::string nameText_;
};

}  // namespace nimbrel
