// Dialog 107: 435 x 236 dialog units.
#include "resources/main_dialog.h"

namespace nimbrel::resources {

namespace {

constexpr ControlTemplate kControls[] = {
    {kIdStatic, ControlKind::kGroupBox, "Item Selection", 3, 2, 228, 232, 0},
    {kIdStatic, ControlKind::kStatic, "Item Type:", 10, 15, 60, 9, 0},
    {1006, ControlKind::kComboBox, "", 72, 13, 104, 12, 0},
    {1010, ControlKind::kPushButton, "Create", 180, 12, 44, 14, 0},
    {kIdStatic, ControlKind::kStatic, "Active Instance:", 10, 29, 60, 9, 0},
    {1008, ControlKind::kComboBox, "", 72, 27, 104, 12, kStyleSorted},
    {1011, ControlKind::kPushButton, "Remove", 180, 26, 44, 14, 0},
    {1032, ControlKind::kStatic, "", 7, 40, 220, 190, kStyleHidden},
    {kIdStatic, ControlKind::kGroupBox, "Preview", 234, 2, 198, 213, 0},
    {kIdStatic, ControlKind::kStatic, "Camera Source:", 240, 15, 80, 9, 0},
    {1007, ControlKind::kComboBox, "", 320, 13, 105, 12, kStyleSorted},
    {kIdStatic, ControlKind::kStatic, "Mouse Input Target:", 240, 29, 80, 9, 0},
    {1009, ControlKind::kComboBox, "", 320, 27, 105, 12, 0},
    {1031, ControlKind::kStatic, "", 240, 43, 185, 129, kStyleBlackFrame},
    {1198, ControlKind::kStatic, "", 240, 173, 185, 11, 0},
    {1001, ControlKind::kPushButton, "Reset", 240, 186, 16, 15, 0},
    {1022, ControlKind::kPushButton, "Record", 257, 186, 16, 15, 0},
    {1002, ControlKind::kPushButton, "Pause", 274, 186, 16, 15, 0},
    {1003, ControlKind::kPushButton, "Play", 291, 186, 16, 15, 0},
    {1197, ControlKind::kPushButton, "Step Back", 308, 186, 16, 15, 0},
    {1021, ControlKind::kPushButton, "Step", 325, 186, 16, 15, 0},
    {1204, ControlKind::kCheckBox, "on/off", 344, 186, 16, 15, kStylePushLike},
    {1195, ControlKind::kPushButton, "Undo", 240, 203, 44, 11, 0},
    {1196, ControlKind::kPushButton, "Redo", 288, 203, 44, 11, 0},
    {kIdStatic, ControlKind::kStatic, "Frame:", 362, 187, 27, 9, 0},
    {1005, ControlKind::kEdit, "n/a", 390, 185, 35, 12, 0},
    {kIdStatic, ControlKind::kStatic, "Time:", 362, 201, 27, 9, 0},
    {1004, ControlKind::kStatic, "n/a", 390, 200, 35, 10, kStyleSunken | kStyleRight},
    {1013, ControlKind::kPushButton, "Project...", 234, 219, 38, 14, 0},
    {1199, ControlKind::kPushButton, "Bake...", 274, 219, 38, 14, 0},
    {1020, ControlKind::kPushButton, "View...", 314, 219, 38, 14, 0},
    {1023, ControlKind::kPushButton, "About...", 354, 219, 38, 14, 0},
    {1151, ControlKind::kPushButton, "Close", 394, 219, 38, 14, 0},
};

}  // namespace

// The caption is set to the product title when the dialog opens.
const DialogTemplate kMainDialog{107, "Nimbrel Create", 435, 236, kDialogNoCloseBox, kControls};

}  // namespace nimbrel::resources
