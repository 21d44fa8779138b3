// Dialog 129, the information box: two pictures, the list of lines, OK and Help...
#pragma once

#include "platform/ui/dialog_template.h"

namespace nimbrel::resources {

inline constexpr int kAboutPicture1 = 1300;
inline constexpr int kAboutPicture2 = 1301;
inline constexpr int kAboutLines = 1302;
inline constexpr int kAboutHelp = 1303;

extern const DialogTemplate kAboutBox;

}  // namespace nimbrel::resources
