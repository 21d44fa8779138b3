// Layout of the project options: the project buttons along the top, the output and content
// paths with their "Browse..." buttons, the scene button, the frames and oversampling, and
// "Continue".
#include "resources/project_options.h"

#include "resources/dialog_parts.h"

namespace nimbrel {

namespace {

using namespace dlg;

constexpr ControlTemplate kControls[] = {
    Button(3, "Clear Project", 6, 6, 80),
    Button(4, "Load Project...", 94, 6, 80),
    Button(5, "Save Project...", 182, 6, 80),
    Label("Output Path for (.lwo) and (.nbm) files:", 6, 28, 200),
    Edit(1088, 6, 38, 200),
    Button(1141, "Browse...", 212, 37, 50),
    Button(6, "Create Scene for Particle Groups...", 6, 56, 140),
    Label("Content Path (set same as Layout's):", 6, 78, 200, 0, 1249),
    Edit(1089, 6, 88, 200, kStyleDisabled),
    Button(1142, "Browse...", 212, 87, 50, kStyleDisabled),
    Label("Start Frame:", 6, 110, 88),
    Edit(1173, 96, 108, 50),
    Label("Stop Frame:", 6, 126, 88),
    Edit(1174, 96, 124, 50),
    Label("(0 = no stop)", 152, 126, 60),
    Label("Oversampling Factor:", 6, 142, 88),
    Edit(1172, 96, 140, 50),
    Button(1158, "Continue", 108, 160, 54, kStyleDefault),
};

}  // namespace

const DialogTemplate kProjectOptionsTemplate{143, "Project Options", 270, 180, 0, kControls};

}  // namespace nimbrel
