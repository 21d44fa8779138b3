// The page shown for an item type whose page window is not built: its area framed with the
// type's name as caption.
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel::resources {

inline constexpr int kEmptyPageFrame = 1400;

extern const DialogTemplate kEmptyPage;

}  // namespace nimbrel::resources
