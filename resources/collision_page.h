// The "Collision Detection" item page (dialog 134).
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kCollisionPageTemplate;

}  // namespace nimbrel
