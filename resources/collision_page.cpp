// Layout of the "Collision Detection" page: name, parent, connections, the response values,
// the marking switch and the collision colour on the left; position, orientation, size and the
// shape on the right. Stickiness is kept but not offered.
#include "resources/collision_page.h"

#include "resources/dialog_parts.h"

namespace nimbrel {

namespace {

using namespace dlg;

constexpr ControlTemplate kControls[] = {
    Label("Name:", 4, 6, 26),
    Edit(1029, 32, 4, 76),
    Label("Parent:", 4, 22, 26),
    Combo(1190, 32, 20, 76),
    Label("Affected Particles:", 4, 36, 104),
    List(1060, 4, 45, 104, 26, kStyleMultipleSel),
    Label("Avoid Time:", 4, 73, 104),
    Edit(1193, 4, 82, 94),
    Spin(1193, 98, 82),
    Label("Avoid Strength:", 4, 95, 104),
    Edit(1191, 4, 104, 94),
    Spin(1191, 98, 104),
    Label("Elasticity:", 4, 117, 104),
    Edit(1049, 4, 126, 94),
    Spin(1049, 98, 126),
    Label("Roughness:", 4, 139, 104),
    Edit(1050, 4, 148, 94),
    Spin(1050, 98, 148),
    Label("Stickiness:", 4, 161, 104, kStyleHidden),
    Edit(1192, 4, 170, 94, kStyleHidden),
    Spin(1192, 98, 170, kStyleHidden),
    Check(1073, "Color Every Collision", 4, 162, 104),
    Button(1152, "Color...", 4, 174, 40, kStyleGroup),
    Text(1159, "", 48, 174, 14, 14, kStyleBlackFrame),
    Group("Position:", 112, 2, 104, 52),
    Label("X:", 118, 15, 10),
    Edit(1184, 130, 13, 68),
    Spin(1184, 198, 13),
    Label("Y:", 118, 28, 10),
    Edit(1185, 130, 26, 68),
    Spin(1185, 198, 26),
    Label("Z:", 118, 41, 10),
    Edit(1186, 130, 39, 68),
    Spin(1186, 198, 39),
    Group("Orientation:", 112, 56, 104, 52),
    Label("H:", 118, 69, 10),
    Edit(1181, 130, 67, 68),
    Spin(1181, 198, 67),
    Label("P:", 118, 82, 10),
    Edit(1182, 130, 80, 68),
    Spin(1182, 198, 80),
    Label("B:", 118, 95, 10),
    Edit(1183, 130, 93, 68),
    Spin(1183, 198, 93),
    Group("Size:", 112, 110, 104, 52),
    Label("X:", 118, 123, 10),
    Edit(1187, 130, 121, 68),
    Spin(1187, 198, 121),
    Label("Y:", 118, 136, 10),
    Edit(1188, 130, 134, 68),
    Spin(1188, 198, 134),
    Label("Z:", 118, 149, 10),
    Edit(1189, 130, 147, 68),
    Spin(1189, 198, 147),
    Group("Collision Shape", 112, 164, 104, 24),
    Radio(1052, "Box", 118, 175, 40, kStyleGroup),
};

}  // namespace

const DialogTemplate kCollisionPageTemplate{134, "Collision Detection", 220, 190, 0, kControls};

}  // namespace nimbrel
