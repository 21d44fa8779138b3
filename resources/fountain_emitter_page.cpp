// Layout of the "Fountain" page: name, parent, connections and the emission values on the
// left; position, orientation, size and the source shape on the right.
#include "resources/fountain_emitter_page.h"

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
    List(1060, 4, 45, 104, 32, kStyleMultipleSel),
    Label("Initial Speed (min):", 4, 79, 104),
    Edit(1071, 4, 88, 94),
    Spin(1071, 98, 88),
    Label("Initial Speed (max):", 4, 101, 104),
    Edit(1072, 4, 110, 94),
    Spin(1072, 98, 110),
    Label("Birth Rate:", 4, 123, 104),
    Edit(1037, 4, 132, 94),
    Spin(1037, 98, 132),
    Label("Spread (min):", 4, 145, 104),
    Edit(1177, 4, 154, 94),
    Spin(1177, 98, 154),
    Label("Spread (max):", 4, 167, 104),
    Edit(1178, 4, 176, 94),
    Spin(1178, 98, 176),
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
    Group("Source Shape", 112, 164, 104, 24),
    Radio(1068, "Ellipse", 118, 175, 60, kStyleGroup),
};

}  // namespace

const DialogTemplate kFountainEmitterPageTemplate{132, "Fountain", 220, 190, 0, kControls};

}  // namespace nimbrel
