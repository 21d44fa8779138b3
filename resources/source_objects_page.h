// The "Source Objects" child page of the particle object properties (dialog 187).
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kSourceObjectsPageTemplate;

}  // namespace nimbrel
