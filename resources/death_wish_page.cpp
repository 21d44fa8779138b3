// Layout of the "Death Wish" page: name and connections on the left, the method of death and
// its three values on the right.
#include "resources/death_wish_page.h"

#include "resources/dialog_parts.h"

namespace nimbrel {

namespace {

using namespace dlg;

constexpr ControlTemplate kControls[] = {
    Label("Name:", 4, 6, 26),
    Edit(1029, 32, 4, 76),
    Label("Affected Particles:", 4, 22, 104),
    List(1060, 4, 32, 104, 150, kStyleMultipleSel),
    Group("Method of Death:", 112, 2, 104, 62),
    Radio(1036, "Age", 118, 14, 90, kStyleGroup),
    Radio(1038, "Collision Age", 118, 26, 90),
    Radio(1040, "Too Slow", 118, 38, 90),
    Radio(1042, "Too Fast", 118, 50, 90),
    Label("Death Value:", 112, 68, 104, kStyleGroup),
    Edit(1017, 112, 77, 94),
    Spin(1017, 206, 77),
    Label("PreDeath Duration:", 112, 92, 104),
    Edit(1034, 112, 101, 94),
    Spin(1034, 206, 101),
    Label("Probability:", 112, 116, 104),
    Edit(1035, 112, 125, 94),
    Spin(1035, 206, 125),
};

}  // namespace

const DialogTemplate kDeathWishPageTemplate{123, "Death Wish", 220, 190, 0, kControls};

}  // namespace nimbrel
