// CProjectOptions: the project-level settings saved in the ProjectOptions block besides the
// oversampling (which lives in the simulation world): the output directory for motion and
// object files, and the start and stop frames of the transport. Also the "Browse..." of the
// project options' two directories.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/prompts.h"

namespace nimbrel {

class Directories;

// The file dialog of a directory's "Browse...": an open dialog titled "Browse for Path" whose
// proposed file name is "(none)"; the user picks a folder by choosing any name inside it.
inline constexpr const char* kBrowseForPathTitle = "Browse for Path";
inline constexpr const char* kBrowseFileName = "(none)";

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

    // "Browse..." of the output path: the dialog starts in the output directory; on OK the
    // chosen path cut before its file name (so it ends with a separator) becomes the output
    // directory and the "EffectsDirectory" setting. Returns whether a directory was chosen.
    bool BrowseOutputDirectory(Directories& directories, Prompts& prompts);
};

// The request of a "Browse..." starting in `directory`.
FileDialogRequest BrowseForPathRequest(std::string_view directory);
// Runs the dialog; on OK `directory` := the chosen path up to and including its last
// separator. Returns false (and leaves `directory` alone) when cancelled or when the chosen
// path names no folder.
bool BrowseForPath(Prompts& prompts, std::string& directory);

// "Browse..." of the content path (disabled while the host provides the content directory):
// on OK the chosen folder becomes the "ContentDirectory" setting.
bool BrowseContentDirectory(Directories& directories, Prompts& prompts);

}  // namespace nimbrel
