// CProjectOptions: the project-level settings saved in the ProjectOptions block besides the
// oversampling (which lives in the simulation world): the output directory for motion and
// object files, and the start and stop frames of the transport.
#pragma once

#include <cstdint>
#include <string>

namespace nimbrel {

class Directories;

struct CProjectOptions {
    // Where motion (.nbm) and object (.lwo) files are written. "." until the settings are read.
    std::string outputDirectory = ".";
    // The frame a reset puts the simulation at.
    int32_t startFrame = 0;
    // Playback stops on reaching it; 0 or less means no stop.
    int32_t stopFrame = 0;

    // The output directory := the "EffectsDirectory" setting (derived when empty), as at
    // construction of the editor. Frames stay as they are.
    void ReadOutputDirectory(Directories& directories);
};

}  // namespace nimbrel
