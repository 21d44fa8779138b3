// Layout of the "Particle Shader" page: name and connections on the left; collision shading,
// the living particles' variable, the colour path button and the place of its key bar on the
// right. The colour key bar takes over the frame 1008.
#include "resources/particle_shader_page.h"

#include "resources/dialog_parts.h"

namespace nimbrel {

namespace {

using namespace dlg;

constexpr ControlTemplate kControls[] = {
    Label("Name:", 4, 6, 26),
    Edit(1029, 32, 4, 76),
    Label("Affected Particles:", 4, 22, 104),
    List(1060, 4, 32, 104, 150, kStyleMultipleSel),
    Group("Collision Age Shading", 112, 2, 104, 50),
    Check(1079, "Use Collision Shading", 118, 13, 94),
    Label("Duration:", 118, 26, 92),
    Edit(1075, 118, 35, 84),
    Spin(1075, 202, 35),
    Group("Living Particle Shading", 112, 56, 104, 130),
    Radio(1027, "Age", 118, 68, 90, kStyleGroup),
    Radio(1033, "Speed", 118, 80, 90),
    Radio(1034, "Acceleration", 118, 92, 90),
    Button(1010, "Edit Color Path...", 118, 106, 92, kStyleGroup),
    Text(1008, "", 118, 126, 92, 54, kStyleBlackFrame),
};

}  // namespace

const DialogTemplate kParticleShaderPageTemplate{130, "Particle Shader", 220, 190, 0, kControls};

}  // namespace nimbrel
