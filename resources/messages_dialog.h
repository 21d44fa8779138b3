// The "Messages" dialog (dialog 189).
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kMessagesDialogTemplate;

}  // namespace nimbrel
