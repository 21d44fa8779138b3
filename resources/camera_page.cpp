// Dialog 121: a page of 220 x 190 dialog units. Name on top; position and orientation side by
// side, each field with its spin button; zoom and the projection; the parent and target lists.
#include "resources/camera_page.h"

#include "resources/dialog_parts.h"

namespace nimbrel::resources {

namespace {

using namespace dlg;

constexpr ControlTemplate kControls[] = {
    Label("Name:", 6, 8, 30),
    Edit(1029, 36, 6, 110),
    Group("Position", 4, 22, 104, 60),
    Label("X:", 10, 36, 12),
    Edit(1184, 24, 34, 70),
    Spin(1184, 94, 34),
    Label("Y:", 10, 50, 12),
    Edit(1185, 24, 48, 70),
    Spin(1185, 94, 48),
    Label("Z:", 10, 64, 12),
    Edit(1186, 24, 62, 70),
    Spin(1186, 94, 62),
    Group("Orientation", 112, 22, 104, 60),
    Label("H:", 118, 36, 12),
    Edit(1181, 132, 34, 70),
    Spin(1181, 202, 34),
    Label("P:", 118, 50, 12),
    Edit(1182, 132, 48, 70),
    Spin(1182, 202, 48),
    Label("B:", 118, 64, 12),
    Edit(1183, 132, 62, 70),
    Spin(1183, 202, 62),
    Label("Zoom:", 6, 92, 30),
    Edit(1027, 36, 90, 58),
    Spin(1027, 94, 90),
    Radio(1207, "Perspective View", 118, 88, 92, kStyleGroup),
    Radio(1208, "Parallel View", 118, 100, 92),
    Label("Parent:", 6, 116, 60, kStyleGroup),
    List(1190, 4, 126, 104, 60, kStyleGroup),
    Label("Target:", 114, 116, 60),
    List(1191, 112, 126, 104, 60),
};

}  // namespace

const DialogTemplate kCameraPage{121, nullptr, 220, 190, 0, kControls};

}  // namespace nimbrel::resources
