// The "Viewing Preferences" dialog (dialog 142).
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kViewingPreferencesTemplate;

}  // namespace nimbrel
