// nimbrel new: writes the built-in default project to a project file.
#include <sys/stat.h>

#include <filesystem>
#include <iostream>

#include "commands.h"
#include "shell/main_dialog.h"

namespace nimbrel {
namespace tool {

const char* const kNewHelp =
    "usage: nimbrel new FILE.prj [--force] [--content DIR] [--settings DIR]\n"
    "\n"
    "Writes the built-in default project (a camera, the particle group NBGROUP, a death wish,\n"
    "a fountain emitter and a particle shader, each connected to the group) to FILE.prj, as\n"
    "\"Save Project...\" writes it. An existing FILE is refused unless --force is given; it is\n"
    "then replaced only when the new one was written completely.\n"
    "\n"
    "  --force             replace an existing FILE\n"
    "  --content DIR       the host's content folder (default: the current folder); paths\n"
    "                      inside it are stored relative to it\n"
    "  --settings DIR      keep the editor's settings in DIR (default: none are read or written)\n"
    "\n"
    "Exit status: 0 when written, 1 when the file could not be written, 2 for wrong arguments\n"
    "or an existing FILE without --force.\n";

int RunNew(const std::vector<std::string>& list)
{
    ProjectArgs args;
    bool force = false;
    ArgReader reader(list);
    while (!reader.Done()) {
        if (reader.Is("--force")) {
            reader.Take();
            force = true;
            continue;
        }
        if (reader.Is("--content") || reader.Is("--settings") || reader.Is("--quiet")) {
            if (ReadProjectArg(reader, args) < 0) return kExitUsage;
            continue;
        }
        const int taken = reader.Peek().empty() || reader.Peek()[0] == '-' ? 0 : ReadProjectArg(reader, args);
        if (taken < 0) return kExitUsage;
        if (taken == 0) {
            Error("unknown option '" + reader.Peek() + "' (see nimbrel new --help)");
            return kExitUsage;
        }
    }
    if (!args.project) {
        Error("new needs the project file to write: nimbrel new FILE.prj");
        return kExitUsage;
    }
    const std::string file = *args.project;
    std::error_code ec;
    // Anything at the name counts, a link to nowhere and a device as much as a file.
    // A file that nobody may write is the user's way to keep it: it is named as such.
    struct stat st {};
    const bool readOnly = ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
    if (!force && std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
        Error("'" + ShownPath(file) + "' exists" + (readOnly ? " and is read-only" : "") + "; use --force to replace it");
        return kExitUsage;
    }
    const SessionArgs session = SessionOf(args);
    return RunEditorSession(session, [&](CMainDialog& editor) {
        std::string reason;
        if (editor.ProjectFile().Save(file, &reason) != SaveResult::kSaved) {
            Error("cannot write " + ShownPath(file) + ": " + reason);
            return kExitWriteFailed;
        }
        if (readOnly) Note("'" + ShownPath(file) + "' was read-only; it was replaced as --force asked");
        if (!args.quiet) std::cout << Escaped("Created " + ShownPath(file)) << '\n';
        return kExitOk;
    });
}

}  // namespace tool
}  // namespace nimbrel
