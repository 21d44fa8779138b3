// The "no properties" child page of the particle object properties (dialog 188).
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kNoPropertiesPageTemplate;

}  // namespace nimbrel
