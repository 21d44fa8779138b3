// Layout of "Particle Object Properties": the particle type and the shader switch on the left,
// the type's child page inside the "Properties" group on the right, the description below.
#include "resources/particle_object_dialog.h"

#include "resources/dialog_parts.h"

namespace nimbrel {

namespace {

using namespace dlg;

constexpr ControlTemplate kControls[] = {
    Group("Particle Type", 4, 4, 90, 66),
    Radio(1209, "Points", 10, 16, 78, kStyleGroup),
    Radio(1210, "Strands", 10, 28, 78),
    Radio(1212, "Polygons", 10, 40, 78),
    Radio(1211, "Sub-Objects", 10, 52, 78),
    Check(1060, "Attach Shader Plug-in", 4, 76, 94, kStyleGroup),
    Group("Properties", 100, 4, 176, 100, 1240),
    Group("Description", 4, 108, 272, 66),
    Text(1236, "", 10, 119, 260, 52),
    Button(1158, "Continue", 113, 178, 54, kStyleDefault),
};

}  // namespace

const DialogTemplate kParticleObjectDialogTemplate{181, "Particle Object Properties", 280, 196, 0, kControls};

}  // namespace nimbrel
