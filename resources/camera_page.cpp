// Dialog 121: a page of 220 x 190 dialog units.
#include "resources/camera_page.h"

namespace nimbrel::resources {

namespace {

constexpr ControlTemplate kControls[] = {
    {kIdStatic, ControlKind::kStatic, "Name:", 6, 8, 30, 9, 0},
    {1029, ControlKind::kEdit, "", 36, 6, 110, 12, 0},
    {kIdStatic, ControlKind::kGroupBox, "Position", 4, 22, 104, 60, 0},
    {kIdStatic, ControlKind::kStatic, "X:", 10, 36, 12, 9, 0},
    {1184, ControlKind::kEdit, "", 24, 34, 78, 12, 0},
    {kIdStatic, ControlKind::kStatic, "Y:", 10, 50, 12, 9, 0},
    {1185, ControlKind::kEdit, "", 24, 48, 78, 12, 0},
    {kIdStatic, ControlKind::kStatic, "Z:", 10, 64, 12, 9, 0},
    {1186, ControlKind::kEdit, "", 24, 62, 78, 12, 0},
    {kIdStatic, ControlKind::kGroupBox, "Orientation", 112, 22, 104, 60, 0},
    {kIdStatic, ControlKind::kStatic, "H:", 118, 36, 12, 9, 0},
    {1181, ControlKind::kEdit, "", 132, 34, 78, 12, 0},
    {kIdStatic, ControlKind::kStatic, "P:", 118, 50, 12, 9, 0},
    {1182, ControlKind::kEdit, "", 132, 48, 78, 12, 0},
    {kIdStatic, ControlKind::kStatic, "B:", 118, 64, 12, 9, 0},
    {1183, ControlKind::kEdit, "", 132, 62, 78, 12, 0},
    {kIdStatic, ControlKind::kStatic, "Zoom:", 6, 92, 30, 9, 0},
    {1027, ControlKind::kEdit, "", 36, 90, 66, 12, 0},
    {1207, ControlKind::kRadioButton, "Perspective View", 118, 88, 92, 10, kStyleGroup},
    {1208, ControlKind::kRadioButton, "Parallel View", 118, 100, 92, 10, 0},
    {kIdStatic, ControlKind::kStatic, "Parent:", 6, 116, 60, 9, kStyleGroup},
    {1190, ControlKind::kListBox, "", 4, 126, 104, 60, kStyleGroup},
    {kIdStatic, ControlKind::kStatic, "Target:", 114, 116, 60, 9, 0},
    {1191, ControlKind::kListBox, "", 112, 126, 104, 60, 0},
};

}  // namespace

const DialogTemplate kCameraPage{121, nullptr, 220, 190, 0, kControls};

}  // namespace nimbrel::resources
