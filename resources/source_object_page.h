// The "Source Object" child page of the particle object properties (dialog 186).
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kSourceObjectPageTemplate;

}  // namespace nimbrel
