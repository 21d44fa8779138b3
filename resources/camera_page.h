// Dialog 121, the Camera page: name, position, orientation, zoom, projection, parent, target.
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel::resources {

extern const DialogTemplate kCameraPage;

}  // namespace nimbrel::resources
