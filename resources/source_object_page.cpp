// Layout of the "Source Object" child page: the polygon source file and its "..." button.
#include "resources/source_object_page.h"

#include "resources/dialog_parts.h"

namespace nimbrel {

namespace {

using namespace dlg;

constexpr ControlTemplate kControls[] = {
    Label("Source Object", 4, 8, 150),
    Edit(1238, 4, 18, 136),
    Button(1141, "...", 144, 17, 16),
};

}  // namespace

const DialogTemplate kSourceObjectPageTemplate{186, nullptr, 164, 84, 0, kControls};

}  // namespace nimbrel
