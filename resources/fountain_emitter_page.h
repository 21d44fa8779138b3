// The "Fountain" item page of the fountain emitters (dialog 132).
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kFountainEmitterPageTemplate;

}  // namespace nimbrel
