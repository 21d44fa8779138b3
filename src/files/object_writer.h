// The particle object writer: the host's object files (one single-point polygon per
// particle) of a particle group, split into objects of at most 65,535 particles, with a
// mapping file per object when there is more than one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/iff_writer.h"

namespace nimbrel {

// Particles per object: the polygon's vertex index is 16 bits.
inline constexpr uint32_t kMaxParticlesPerObject = 65535;
// The shader plug-in the object's surface names when the group attaches it.
inline constexpr const char* kShaderPluginName = "Nimbrel";

// Writes the objects of n particles at `basePath` (directory and name, no extension), every
// polygon on one surface named `surfaceName`, with the shader plug-in on the surface when
// `shaderName` is given. Object i holds the particles base(i) … base(i) + nᵢ − 1. The first
// object is basePath + ".lwo" without a mapping file when fewer than 65,535 particles remain
// after it; every other object i is basePath + "_i.lwo" with basePath + "_i.nbo".
//
// Adds "Created " or "Could not create " and the file name for each file, in order; a file
// that opened but could not be written completely counts as not created. The first failure
// ends the run after the object in which it happened. Missing inputs or n = 0
// give "Error: Insufficient parameters.". Returns 0, or kWriteFailed.
int WriteParticleObjects(uint32_t n, std::string_view basePath, std::string_view surfaceName,
                         std::optional<std::string_view> shaderName, ReportList& report);


}  // namespace nimbrel
