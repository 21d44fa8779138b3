// nimbrel new: writes the built-in default project to a project file.
#include <iostream>

#include "commands.h"
#include "host/main_dialog.h"

namespace nimbrel {
namespace tool {

const char* const kNewHelp =
    "usage: nimbrel new FILE.prj [--content DIR] [--settings DIR]\n"
    "\n"
    "Writes the built-in default project (a camera, the particle group NBGROUP, a death wish,\n"
    "a fountain emitter and a particle shader, each connected to the group) to FILE.prj, as\n"
    "\"Save Project...\" writes it. An existing file is replaced only when the new one was\n"
    "written completely.\n"
    "\n"
    "  --content DIR       the host's content folder (default: the current folder); paths\n"
    "                      inside it are stored relative to it\n"
    "  --settings DIR      keep the editor's settings in DIR (default: none are read or written)\n"
    "\n"
    "Exit status: 0 when written, 1 when the file could not be written, 2 for wrong arguments.\n";

int RunNew(const std::vector<std::string>& list)
{
    ProjectArgs args;
    ArgReader reader(list);
    while (!reader.Done()) {
        std::string value;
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
    SessionArgs session{args.fps, args.content, args.settings};
    return RunEditorSession(session, [&](CMainDialog& editor) {
        if (editor.SaveProject(file) != SaveResult::kSaved) {
            Error("cannot write the project " + file);
            return kExitWriteFailed;
        }
        if (!args.quiet) std::cout << "Created " << file << '\n';
        return kExitOk;
    });
}

}  // namespace tool
}  // namespace nimbrel
