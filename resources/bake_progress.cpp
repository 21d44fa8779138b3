// Dialog 191: 220 x 58 dialog units.
#include "resources/bake_progress.h"

#include "resources/dialog_parts.h"

namespace nimbrel::resources {

namespace {

using namespace dlg;

constexpr ControlTemplate kControls[] = {
    Text(kBakeProgressText, "Recording frame 000000 of 000000", 7, 7, 206, 9),
    Text(kBakeProgressBar, "", 7, 19, 206, 12),
    Button(kIdCancel, "Cancel", 85, 38, 50, kStyleDefault),
};

}  // namespace

const DialogTemplate kBakeProgress{191, "Baking", 220, 58, 0, kControls};

}  // namespace nimbrel::resources
