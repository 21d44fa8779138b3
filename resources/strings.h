// The string table: the product title and the lines of the information box.
#pragma once

#include <span>

namespace nimbrel::resources {

inline constexpr const char* kProductTitle = "Nimbrel Create";

// The information box's list after the title and before the build date line.
inline constexpr const char* kAboutLinesBeforeDate[] = {
    "Particle Animation Plugin for LightWave 3D",
    "Copyright (c) Orrimax. All rights reserved.",
    "Orrimax, support and updates: see the help file.",
};
inline constexpr const char* kBuildDatePrefix = "Build Date: ";
// After the build date.
inline constexpr const char* kAboutLinesAfterDate[] = {
    "Written by the Nimbrel Create team.",
    "This program is provided as is, without warranty of any kind.",
};

}  // namespace nimbrel::resources
