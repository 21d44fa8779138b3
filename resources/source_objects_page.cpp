// Layout of the "Source Objects" child page: the list of sub-object files and its two buttons.
#include "resources/source_objects_page.h"

#include "resources/dialog_parts.h"

namespace nimbrel {

namespace {

using namespace dlg;

constexpr ControlTemplate kControls[] = {
    Label("Source Objects", 4, 2, 80),
    List(1230, 4, 12, 80, 70, kStyleMultipleSel),
    Button(1150, "Add To List...", 88, 12, 74),
    Button(1231, "Remove From List", 88, 30, 74),
};

}  // namespace

const DialogTemplate kSourceObjectsPageTemplate{187, nullptr, 164, 84, 0, kControls};

}  // namespace nimbrel
