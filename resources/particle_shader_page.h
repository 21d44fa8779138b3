// The "Particle Shader" item page (dialog 130).
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel {

extern const DialogTemplate kParticleShaderPageTemplate;

}  // namespace nimbrel
