// Layout of the "Wind" page: name, parent, connections and the reach of the wind on the left;
// position, orientation and the extra pushes on the right.
#include "resources/wind_page.h"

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
    List(1060, 4, 45, 104, 58, kStyleMultipleSel),
    Label("Bounding Radius:", 4, 110, 104),
    Edit(1178, 4, 119, 94),
    Spin(1178, 98, 119),
    Label("Radius Falloff:", 4, 134, 104),
    Edit(1040, 4, 143, 94),
    Spin(1040, 98, 143),
    Label("Strength:", 4, 158, 104),
    Edit(1041, 4, 167, 94),
    Spin(1041, 98, 167),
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
    Label("Turbulence:", 112, 110, 104),
    Edit(1074, 112, 119, 94),
    Spin(1074, 206, 119),
    Label("Swirl Strength:", 112, 134, 104),
    Edit(1076, 112, 143, 94),
    Spin(1076, 206, 143),
    Label("Inward Strength:", 112, 158, 104),
    Edit(1078, 112, 167, 94),
    Spin(1078, 206, 167),
};

}  // namespace

const DialogTemplate kWindPageTemplate{150, "Wind", 220, 190, 0, kControls};

}  // namespace nimbrel
