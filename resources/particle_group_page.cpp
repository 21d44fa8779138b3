// Layout of the "Particle Group" page: name, count, recycling and the connected controllers on
// the left; the recorded channels and the particle object's buttons on the right.
#include "resources/particle_group_page.h"

#include "resources/dialog_parts.h"

namespace nimbrel {

namespace {

using namespace dlg;

constexpr ControlTemplate kControls[] = {
    Label("Name:", 4, 6, 26),
    Edit(1029, 32, 4, 76),
    Label("Total Particles:", 4, 20, 104),
    Edit(1028, 4, 29, 60),
    Check(1059, "Recycle Particles", 4, 45, 104),
    Label("Controllers:", 4, 59, 104),
    List(1030, 4, 68, 104, 114, kStyleMultipleSel),
    Group("NBM Properties", 112, 2, 104, 76),
    Check(1062, "Position", 118, 14, 90, kStyleDisabled),
    Check(1063, "Color", 118, 26, 90, kStyleDisabled),
    Check(1064, "Flags", 118, 38, 90, kStyleDisabled),
    Check(1213, "Connections", 118, 50, 90, kStyleDisabled),
    Check(1212, "Size", 118, 62, 90, kStyleDisabled),
    Group("Particle Object", 112, 82, 104, 46),
    Button(1151, "Properties...", 118, 93, 92),
    Button(1150, "Create Object Now", 118, 110, 92),
};

}  // namespace

const DialogTemplate kParticleGroupPageTemplate{122, "Particle Group", 220, 190, 0, kControls};

}  // namespace nimbrel
