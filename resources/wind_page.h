// The "Wind" item page (dialog 150).
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kWindPageTemplate;

}  // namespace nimbrel
