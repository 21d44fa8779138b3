// The "Particle Object Properties" dialog (dialog 181).
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kParticleObjectDialogTemplate;

}  // namespace nimbrel
