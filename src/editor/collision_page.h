// CCollisionDetectionPage: the page model of the collision detection controllers (dialog 134,
// type "Collision Detection"). It creates and removes collision items with their actors,
// registry entries and camera-source views, binds its edit boxes and mouse modes to the
// active item, stores the page into the item as leaving its fields or clicking its buttons
// does, and decides which boxes the preview draws.
#pragma once

#include <cstdint>
#include <string>

#include "controls/unit_edit_box.h"
#include "editor/collision_item.h"
#include "editor/placed_controller_page.h"

namespace nimbrel {

class CCollisionDetectionPage : public CPlacedControllerPage {
public:
    static constexpr int kTemplate = 134;
    enum Control : int {
        kNameField = 1029,
        kAffectedParticlesList = 1060,
        kPositionXField = 1184,
        kPositionYField = 1185,
        kPositionZField = 1186,
        kHeadingField = 1181,
        kPitchField = 1182,
        kBankField = 1183,
        kSizeXField = 1187,
        kSizeYField = 1188,
        kSizeZField = 1189,
        kBoxButton = 1052,
        kColorButton = 1152,
        kColorSwatch = 1159,
        kColorEveryCollisionCheck = 1073,
        kAvoidTimeField = 1193,
        kAvoidStrengthField = 1191,
        kElasticityField = 1049,
        kRoughnessField = 1050,
        kStickinessField = 1192,  // hidden, with its label
    };

    // Mouse modes "Move" (the default), "Rotate", "Size" and "Stretch". Sizes must stay above
    // 0, the elasticity is clamped at 0.
    CCollisionDetectionPage();
    ~CCollisionDetectionPage() override;

    std::string GetTypeName() const override { return "Collision Detection"; }

    // The page's controls as the window shows them.
    CLengthEditBox& PositionBox(int axis) { return position_[axis]; }
    COrientationEditBox& RotationBox(int axis) { return rotation_[axis]; }
    CUnitEditBox& SizeBox(int axis) { return size_[axis]; }
    CTimeEditBox& AvoidTimeBox() { return avoidTime_; }
    CForceEditBox& AvoidStrengthBox() { return avoidStrength_; }
    CPercentEditBox& ElasticityBox() { return elasticity_; }
    CPercentEditBox& RoughnessBox() { return roughness_; }
    CPercentEditBox& StickinessBox() { return stickiness_; }
    const std::string& NameText() const { return nameText_; }
    void SetNameText(const std::string& text) { nameText_ = text; }
    // "Color Every Collision" as the check box shows it.
    bool ColorEveryCollisionChecked() const;
    // The colour the swatch shows: the active item's collision colour (0 without one).
    uint32_t SwatchColour() const;
    // The controls take input only while an item is active.
    bool ControlsEnabled() const { return ActiveCollision() != nullptr; }

    // Shows the active item's values in every control.
    void FillFromItem() override;
    // Leaving a field: the page is stored into the item (the name renames it, then Apply at
    // the world's time); after the position, orientation and size fields the main dialog is
    // also sent NM_ITEM_CHANGED. Nothing happens without an active item.
    void LeaveField(int control);
    // Clicking "Color Every Collision": the flag, then the page is stored.
    void ClickColorEveryCollision(bool checked);
    // Clicking "Box": the shape kind, the page is stored, NM_REFRESH_PREVIEW.
    void ClickBoxButton();
    // The "Color" dialog opened from "Color..." ended: on OK the chosen colour is stored.
    void ColorDialogEnded(bool ok, uint32_t chosen);
    // Whether leaving the control asks the main dialog to redraw the preview.
    static bool RedrawsPreview(int control);
    // RegisterDrawables highlight flags of a mouse mode (0 for none).
    static unsigned ModeFlags(const std::string& modeName);

    CCollisionDetection* ActiveCollision() const;

protected:
    std::unique_ptr<CProjectItem> ConstructItem() override;
    bool UsesInstanceRegistry() const override { return true; }
    bool UsesCameraSourceList() const override { return true; }
    // Binding also sets the modes' steps for the world's grid spacing.
    void BindActive() override { Bind(ActiveCollision()); }
    unsigned ModeHighlight(std::string_view mode) const override { return ModeFlags(std::string(mode)); }
    // The page's active instance is always drawn (highlighted only while the page is shown);
    // the others only while "ViewAllCollisionShapes" is on. A box is drawn also when the
    // preview renders its own view.
    bool DrawsInstance(const DrawContext& context, CProjectItem& item, bool highlighted) const override;

private:
    void Bind(CCollisionDetection* item);
    void Store(CCollisionDetection& item);

    CLengthEditBox position_[3];
    COrientationEditBox rotation_[3];
    CUnitEditBox size_[3];
    CTimeEditBox avoidTime_;
    CForceEditBox avoidStrength_;
    CPercentEditBox elasticity_;
    CPercentEditBox roughness_;
    CPercentEditBox stickiness_;
    std::string nameText_;
};

}  // namespace nimbrel
