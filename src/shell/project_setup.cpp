// Loading the run's project and applying its overrides.
#include "shell/project_setup.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "project/block_stream.h"
#include "project/project_file.h"
#include "shell/main_dialog.h"

namespace nimbrel {

bool SetUpProject(CMainDialog& editor, const ProjectSetup& setup, const SetupReport& report)
{
    namespace fs = std::filesystem;
    if (setup.project) {
        const std::string& path = *setup.project;
        std::error_code ec;
        if (!fs::exists(path, ec)) {
            report(SetupMessage::kError, "the project '" + path + "' does not exist");
            return false;
        }
        if (fs::is_directory(path, ec)) {
            report(SetupMessage::kError, "the project '" + path + "' is a folder, not a project file");
            return false;
        }
        std::vector<LoadDiagnostic> diagnostics;
        const LoadResult result = editor.LoadProject(path, &diagnostics);
        if (result == LoadResult::kDamaged) {
            report(SetupMessage::kError,
                   (diagnostics.empty() ? "'" + path + "' is damaged" : FormatDiagnostic(path, diagnostics.front())) +
                       "; nothing was loaded");
            return false;
        }
        // What the load could not use, one line each; the run goes on.
        for (const LoadDiagnostic& d : diagnostics) report(SetupMessage::kPlain, FormatDiagnostic(path, d));
        if (result == LoadResult::kCannotOpen) {
            report(SetupMessage::kError, "the project '" + path + "' cannot be read");
            return false;
        }
        if (result == LoadResult::kNotAProject) {
            report(SetupMessage::kError, "'" + path + "' is not a project file (it does not begin with \"NIMBREL\")");
            return false;
        }
        if (result == LoadResult::kLoadedNewer && !setup.quiet)
            report(SetupMessage::kNote,
                   "'" + path + "' was written by a newer version; what this version understands was loaded");
    }
    if (setup.start) editor.Transport().SetStartFrame(*setup.start);
    if (setup.stop) editor.Transport().SetStopFrame(*setup.stop);
    if (setup.oversampling) editor.World().SetSubsteps(*setup.oversampling);
    if (setup.threads) editor.World().SetThreadCount(*setup.threads);
    return true;
}

}  // namespace nimbrel
