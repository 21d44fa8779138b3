// The project options dialog (dialog 143).
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kProjectOptionsTemplate;

}  // namespace nimbrel
