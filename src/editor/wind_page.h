// CWindPage: the page model of the wind controllers (dialog 150, type "Wind"). It creates
// and removes wind items with their actors, registry entries and camera-source views, binds
// its edit boxes and mouse modes to the active item, and stores the page into the item as
// leaving its fields does.
#pragma once

#include <string>

#include "controls/unit_edit_box.h"
#include "editor/placed_controller_page.h"
#include "editor/wind_item.h"

namespace nimbrel {

class CWindPage : public CPlacedControllerPage {
public:
    static constexpr int kTemplate = 150;
    enum Control : int {
        kNameField = 1029,
        kAffectedParticlesList = 1060,
        kPositionXField = 1184,
        kPositionYField = 1185,
        kPositionZField = 1186,
        kHeadingField = 1181,
        kPitchField = 1182,
        kBankField = 1183,
        kBoundingRadiusField = 1178,
        kRadiusFalloffField = 1040,
        kStrengthField = 1041,
        kTurbulenceField = 1074,
        kSwirlStrengthField = 1076,
        kInwardStrengthField = 1078,
    };

    // Mouse modes "Move" (the default), "Rotate", "Bounding Sphere", "Strength" and
    // "Inward Strength". The bounding radius is clamped at 0, the falloff to 0..1.
    CWindPage();
    ~CWindPage() override;

    std::string GetTypeName() const override { return "Wind"; }

    // The page's controls as the window shows them.
    CLengthEditBox& PositionBox(int axis) { return position_[axis]; }
    COrientationEditBox& RotationBox(int axis) { return rotation_[axis]; }
    CLengthEditBox& BoundingRadiusBox() { return boundingRadius_; }
    CPercentEditBox& FalloffBox() { return falloff_; }
    CForceEditBox& StrengthBox() { return strength_; }
    CPercentEditBox& TurbulenceBox() { return turbulence_; }
    CForceEditBox& SwirlStrengthBox() { return swirl_; }
    CForceEditBox& InwardStrengthBox() { return inward_; }
    const std::string& NameText() const { return nameText_; }
    void SetNameText(const std::string& text) { nameText_ = text; }
    // The controls take input only while an item is active.
    bool ControlsEnabled() const { return ActiveWind() != nullptr; }

    // Shows the active item's values in every control.
    void FillFromItem() override;
    // Leaving a field: the page is stored into the item (the name renames it, then Apply at
    // the world's time); after the position, orientation and bounding radius fields the main
    // dialog is also sent NM_ITEM_CHANGED. Nothing happens without an active item.
    void LeaveField(int control);
    // Whether leaving the control asks the main dialog to redraw the preview.
    static bool RedrawsPreview(int control);

    CWind* ActiveWind() const;

protected:
    std::unique_ptr<CProjectItem> ConstructItem() override;
    bool UsesInstanceRegistry() const override { return true; }
    bool UsesCameraSourceList() const override { return true; }
    // Binding also sets the modes' steps for the world's grid spacing.
    void BindActive() override { Bind(ActiveWind()); }
    // Every wind draws, also the one whose own view the preview renders; the chosen mode adds
    // its highlight.
    unsigned ModeHighlight(std::string_view mode) const override;

private:
    void Bind(CWind* wind);

    CLengthEditBox position_[3];
    COrientationEditBox rotation_[3];
    CLengthEditBox boundingRadius_;
    CPercentEditBox falloff_;
    CForceEditBox strength_;
    CPercentEditBox turbulence_;
    CForceEditBox swirl_;
    CForceEditBox inward_;
    std::string nameText_;
};

}  // namespace nimbrel
