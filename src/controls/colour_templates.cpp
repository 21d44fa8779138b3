// The colour editor's templates, laid out in dialog units. Placeholders (statics) mark where a
// part is placed; each part's template has the size of its placeholder.
#include "controls/colour_templates.h"

namespace nimbrel {

namespace {

using K = ControlKind;
constexpr int S = kIdStatic;

constexpr ControlTemplate kValuePanels[] = {
    {1044, K::kStatic, "", 4, 4, 78, 44, 0},    // HSL panel
    {1045, K::kStatic, "", 4, 52, 78, 44, 0},   // RGB panel
    {1046, K::kStatic, "", 4, 100, 78, 14, 0},  // alpha panel
    {1007, K::kStatic, "", 4, 118, 78, 20, 0},  // swatch
};

constexpr ControlTemplate kAlphaPanel[] = {
    {1227, K::kStatic, "Alpha:", 0, 2, 43, 8, kStyleDisabled},
    {1091, K::kEdit, "", 44, 0, 22, 12, kStyleDisabled},
    {1015, K::kOwnerDrawButton, "", 66, 0, 10, 12, kStyleDisabled},
};

constexpr ControlTemplate kEditor[] = {
    {1008, K::kStatic, "", 0, 0, 140, 118, 0},  // picker
    {1017, K::kStatic, "", 144, 0, 86, 142, 0},  // value panels
};

constexpr ControlTemplate kPickDialog[] = {
    {1010, K::kStatic, "", 4, 4, 230, 142, 0},  // colour editor
    {1158, K::kPushButton, "OK", 124, 150, 50, 14, kStyleDefault},
    {kIdCancel, K::kPushButton, "Cancel", 184, 150, 50, 14, 0},
};

constexpr ControlTemplate kHSLPanel[] = {
    {S, K::kStatic, "Hue:", 0, 2, 43, 8, 0},
    {1002, K::kEdit, "", 44, 0, 22, 12, 0},
    {1009, K::kOwnerDrawButton, "", 66, 0, 10, 12, 0},
    {S, K::kStatic, "Saturation:", 0, 18, 43, 8, 0},
    {1003, K::kEdit, "", 44, 16, 22, 12, 0},
    {1010, K::kOwnerDrawButton, "", 66, 16, 10, 12, 0},
    {S, K::kStatic, "Luminosity:", 0, 34, 43, 8, 0},
    {1004, K::kEdit, "", 44, 32, 22, 12, 0},
    {1011, K::kOwnerDrawButton, "", 66, 32, 10, 12, 0},
};

constexpr ControlTemplate kRGBPanel[] = {
    {S, K::kStatic, "Red:", 0, 2, 43, 8, 0},
    {1088, K::kEdit, "", 44, 0, 22, 12, 0},
    {1012, K::kOwnerDrawButton, "", 66, 0, 10, 12, 0},
    {S, K::kStatic, "Green:", 0, 18, 43, 8, 0},
    {1089, K::kEdit, "", 44, 16, 22, 12, 0},
    {1013, K::kOwnerDrawButton, "", 66, 16, 10, 12, 0},
    {S, K::kStatic, "Blue:", 0, 34, 43, 8, 0},
    {1090, K::kEdit, "", 44, 32, 22, 12, 0},
    {1014, K::kOwnerDrawButton, "", 66, 32, 10, 12, 0},
};

constexpr ControlTemplate kPicker[] = {
    {1008, K::kStatic, "", 4, 4, 110, 110, 0},  // hue/saturation field
    {1017, K::kStatic, "", 116, 4, 20, 110, 0},  // lightness bar
};

}  // namespace

const DialogTemplate kColorValuePanelsTemplate{131, "", 86, 142, 0, kValuePanels};
const DialogTemplate kAlphaPanelTemplate{152, "", 78, 14, 0, kAlphaPanel};
const DialogTemplate kColorEditorTemplate{153, "", 230, 142, 0, kEditor};
const DialogTemplate kColorPickDialogTemplate{154, "Color", 238, 168, 0, kPickDialog};
const DialogTemplate kHSLPanelTemplate{156, "", 78, 44, 0, kHSLPanel};
const DialogTemplate kRGBPanelTemplate{157, "", 78, 44, 0, kRGBPanel};
const DialogTemplate kColorPickerTemplate{158, "", 140, 118, 0, kPicker};

bool CreateOverPlaceholder(CDialog& child, CDialog& parent, int placeholder)
{
    CWnd* frame = parent.GetDlgItem(placeholder);
    if (!frame || !child.Create(parent)) return false;
    child.MoveWindowDlu(frame->GetDluRect());
    frame->ShowWindow(false);
    return true;
}

}  // namespace nimbrel
