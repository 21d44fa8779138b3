// CFountainPage: the page model of the "Fountain Emitter" type (dialog 132): creation and
// removal through the shared page behaviour (camera source and instance registry entries,
// the emitter in the world), the edit boxes with their ranges bound to the active fountain,
// the mouse targets that drag through those boxes, committing, and the rule for which
// fountains the preview draws.
#pragma once

#include <memory>
#include <string>

#include "controls/unit_edit_box.h"
#include "editor/fountain_emitter_item.h"
#include "editor/placed_controller_page.h"

namespace nimbrel {

inline constexpr int kFountainPageTemplate = 132;
inline constexpr const char* kFountainTypeName = "Fountain Emitter";

// The page's mouse input targets; "Move" is the default.
inline constexpr const char* kTargetMove = "Move";
inline constexpr const char* kTargetRotate = "Rotate";
inline constexpr const char* kTargetSize = "Size";
inline constexpr const char* kTargetStretch = "Stretch";
inline constexpr const char* kTargetSpread = "Min/Max Spread";
inline constexpr const char* kTargetBirthRate = "Birth Rate";

// A tenth of a degree per pixel, for the angle targets.
inline constexpr double kAngleStepPerPixel = 0.0017453292519944445;

class CFountainPage : public CPlacedControllerPage {
public:
    // Control ids of the page template.
    static constexpr int kIdName = 1029;
    static constexpr int kIdAffected = 1060;
    static constexpr int kIdPositionX = 1184;  // Y 1185, Z 1186
    static constexpr int kIdHeading = 1181;    // pitch 1182, bank 1183
    static constexpr int kIdMinSpeed = 1071;
    static constexpr int kIdMaxSpeed = 1072;
    static constexpr int kIdBirthRate = 1037;
    static constexpr int kIdMinSpread = 1177;
    static constexpr int kIdMaxSpread = 1178;
    static constexpr int kIdSizeX = 1187;  // Y 1188, Z 1189
    static constexpr int kIdEllipse = 1068;

    // What a commit follows: which field left the focus or was clicked.
    enum class CommitCause {
        kPlacement,  // position, orientation, size or spread: the preview changes
        kShape,      // the shape choice was clicked
        kOther,      // name, speeds, birth rate
    };

    // The view options give the grid spacing of the length-like mouse targets; without them
    // the world's spacing is used, else 1. Not owned.
    explicit CFountainPage(const CViewOptions* options = nullptr);
    ~CFountainPage() override;

    std::string GetTypeName() const override { return kFountainTypeName; }
    // The page shows no value of its own beside the parent: the window reads the boxes.
    void FillFromItem() override { ShowParent(); }

    // Stores the fields into the active instance: keeps the values in the boxes' ranges,
    // renames it when the typed name differs, applies it at the world's time and notifies the
    // main dialog (NM_ITEM_CHANGED for placement fields, NM_REFRESH_PREVIEW for the shape).
    void Commit(const std::string& typedName, CommitCause cause);

    // Name of the active manipulator, or empty.
    std::string MouseTarget() const;
    // RegisterDrawables flags of the active fountain for a mouse target (empty for none).
    static unsigned DrawFlagsForTarget(const std::string& target);
    // Step per pixel of a mouse target at the given grid spacing; 0 for an unknown target.
    static double StepForTarget(const std::string& target, double gridSpacing);
    // Keeps an item's edited values in the ranges of the page's boxes: rate at least 0,
    // 0 <= minimum spread <= maximum spread <= 2 pi, sizes at least 0.
    static void ClampToFieldRanges(CFountainEmitterItem& item);

    CFountainEmitterItem* ActiveFountain() const;

    // The page's boxes (axis 0 to 2 where there are three).
    CLengthEditBox& PositionBox(int axis) { return position_[axis]; }
    COrientationEditBox& RotationBox(int axis) { return rotation_[axis]; }
    CUnitEditBox& SizeBox(int axis) { return size_[axis]; }
    CVelocityEditBox& MinSpeedBox() { return minSpeed_; }
    CVelocityEditBox& MaxSpeedBox() { return maxSpeed_; }
    CParticleRateEditBox& BirthRateBox() { return birthRate_; }
    COrientationEditBox& MinSpreadBox() { return minSpread_; }
    COrientationEditBox& MaxSpreadBox() { return maxSpread_; }

protected:
    std::unique_ptr<CProjectItem> ConstructItem() override;
    bool UsesCameraSourceList() const override { return true; }
    bool UsesInstanceRegistry() const override { return true; }
    // Binding also sets the mouse targets' steps.
    void BindActive() override { Bind(ActiveFountain()); }
    unsigned ModeHighlight(std::string_view target) const override { return DrawFlagsForTarget(std::string(target)); }
    // Every fountain but the one whose view is being looked through: the active one of the
    // shown page, the others only while "ViewAllFountains" is on.
    bool DrawsInstance(const DrawContext& context, CProjectItem& item, bool highlighted) const override;

private:
    double GridSpacing() const;
    void Bind(CFountainEmitterItem* item);

    const CViewOptions* options_;
    CLengthEditBox position_[3];
    COrientationEditBox rotation_[3];
    CUnitEditBox size_[3];
    CVelocityEditBox minSpeed_;
    CVelocityEditBox maxSpeed_;
    CParticleRateEditBox birthRate_;
    COrientationEditBox minSpread_;
    COrientationEditBox maxSpread_;
};

}  // namespace nimbrel
