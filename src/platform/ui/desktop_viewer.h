// Opening a file with the desktop's own viewer (a help file in the browser).
#pragma once

#include <string>

namespace nimbrel {

// Opens `path` with the desktop's viewer (xdg-open), started without a shell and not waited
// for. False, with the reason in `error`, when there is no viewer or it cannot be started.
bool OpenWithDesktopViewer(const std::string& path, std::string& error);

}  // namespace nimbrel
