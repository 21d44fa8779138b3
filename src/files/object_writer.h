// The particle object writer: the host's object files (one single-point polygon per
// particle) of a particle group, split into objects of at most 65,535 particles, with a
// mapping file per object when there is more than one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/iff_writer.h"
#include "files/report.h"

namespace nimbrel {

// Particles per object: the polygon's vertex index is 16 bits.
inline constexpr uint32_t kMaxParticlesPerObject = 65535;
// The shader plug-in the object's surface names when the group attaches it.
inline constexpr const char* kShaderPluginName = "Nimbrel";

// One object of a group's particles: the particles first … first + count − 1, in the files
// base path + suffix + ".lwo" (and ".nbo" when it has a mapping file).
struct ParticleObjectPart {
    std::string suffix;  // empty for a lone first object, else "_" and the object's number
    uint32_t first = 0;
    uint32_t count = 0;
    bool mapping = false;
};

// The objects of n particles, in order (none for n = 0): the first is the base path alone
// without a mapping file when fewer than 65,535 particles remain after it; every other
// object i has the suffix "_i" and a mapping file.
std::vector<ParticleObjectPart> ParticleObjectParts(uint32_t n);

// Writes the objects of n particles at `basePath` (directory and name, no extension), every
// polygon on one surface named `surfaceName`, with the shader plug-in on the surface when
// `shaderName` is given. Names are stored zero-terminated and padded to an even length, the
// pad counted in the sizes of "SRFS" and "SHDR". The objects are those of
// ParticleObjectParts(n).
//
// Adds "Created " or "Could not create " and the file name (with the reason) for each file,
// in order; a file that opened but could not be written completely counts as not created, and
// an old file of that name is kept. The first failure ends the run after the object in which
// it happened. Missing inputs or n = 0 give "Error: Insufficient parameters.". Returns 0, or
// kWriteFailed.
int WriteParticleObjects(uint32_t n, std::string_view basePath, std::string_view surfaceName,
                         std::optional<std::string_view> shaderName, ReportList& report);


}  // namespace nimbrel
