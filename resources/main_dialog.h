// Dialog 107, the editor's main dialog: item selection with the page area on the left, the
// preview with its choices, transport buttons and time display on the right, the five buttons
// along the bottom.
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel::resources {

extern const DialogTemplate kMainDialog;

}  // namespace nimbrel::resources
