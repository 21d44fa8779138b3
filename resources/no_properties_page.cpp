// Layout of the "no properties" child page of the types without settings of their own.
#include "resources/no_properties_page.h"

#include "resources/dialog_parts.h"

namespace nimbrel {

namespace {

using namespace dlg;

constexpr ControlTemplate kControls[] = {
    Label("no properties", 4, 38, 156),
};

}  // namespace

const DialogTemplate kNoPropertiesPageTemplate{188, nullptr, 164, 84, 0, kControls};

}  // namespace nimbrel
