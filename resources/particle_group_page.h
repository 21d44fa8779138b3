// The "Particle Group" item page (dialog 122).
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kParticleGroupPageTemplate;

}  // namespace nimbrel
