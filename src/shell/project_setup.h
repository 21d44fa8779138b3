// What a run asks of the editor's project before it starts: the project file to load, and the
// frame, substep and thread overrides laid over it. The command-line tool's bakes and the
// module's window run set their editors up through this one place, so a project means the same
// in a bake as in the window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nimbrel {

class CMainDialog;

struct ProjectSetup {
    std::optional<std::string> project;  // none: keep the editor's project
    std::optional<int32_t> start;
    std::optional<int32_t> stop;
    std::optional<uint32_t> oversampling;
    std::optional<uint32_t> threads;
    bool quiet = false;  // no notes
};

// How the set-up speaks: an error (what stops it), a note, or a line of its own (what the load
// could not use, already naming the file and line).
enum class SetupMessage { kError, kNote, kPlain };
using SetupReport = std::function<void(SetupMessage kind, const std::string& text)>;

// Loads the project when one is given and applies the overrides. False, after reporting what
// is wrong, when the project is missing, a folder, unreadable, damaged or no project at all;
// nothing is applied then.
bool SetUpProject(CMainDialog& editor, const ProjectSetup& setup, const SetupReport& report);

}  // namespace nimbrel
