// The "Gravity" item page (dialog 125).
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kGravityPageTemplate;

}  // namespace nimbrel
