// Dialog 191, the bake's progress: what is being done, a bar of the frames recorded, Cancel.
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel::resources {

inline constexpr int kBakeProgressText = 1000;
inline constexpr int kBakeProgressBar = 1001;

extern const DialogTemplate kBakeProgress;

}  // namespace nimbrel::resources
