// The "Death Wish" item page (dialog 123).
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kDeathWishPageTemplate;

}  // namespace nimbrel
