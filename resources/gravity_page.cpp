// Layout of the "Gravity" page: name and connections on the left, the pull's direction and
// strength on the right. The bounding radius is kept but not offered.
#include "resources/gravity_page.h"

#include "resources/dialog_parts.h"

namespace nimbrel {

namespace {

using namespace dlg;

constexpr ControlTemplate kControls[] = {
    Label("Name:", 4, 6, 26),
    Edit(1029, 32, 4, 76),
    Label("Affected Particles:", 4, 22, 104),
    List(1060, 4, 32, 104, 150, kStyleMultipleSel),
    Group("Orientation:", 112, 2, 104, 52),
    Label("H:", 118, 15, 10),
    Edit(1181, 130, 13, 68),
    Spin(1181, 198, 13),
    Label("P:", 118, 28, 10),
    Edit(1182, 130, 26, 68),
    Spin(1182, 198, 26),
    Label("B:", 118, 41, 10),
    Edit(1183, 130, 39, 68),
    Spin(1183, 198, 39),
    Label("Strength:", 112, 58, 104),
    Edit(1041, 112, 67, 94),
    Spin(1041, 206, 67),
    Label("Bounding Radius:", 112, 82, 104, kStyleHidden),
    Edit(1178, 112, 91, 94, kStyleHidden),
    Spin(1178, 206, 91, kStyleHidden),
};

}  // namespace

const DialogTemplate kGravityPageTemplate{125, "Gravity", 220, 190, 0, kControls};

}  // namespace nimbrel
