// nimbrel: the command-line tool of Nimbrel Create. Bakes projects without a window (the
// editor's own steps), renders the preview to PNG, writes the default project and lists
// output files.
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "files/atomic_file.h"

namespace nimbrel::tool {
// nimbrel edit (edit.cpp).
int RunEdit(const std::vector<std::string>& args);
extern const char* const kEditHelp;
}  // namespace nimbrel::tool

namespace {

using namespace nimbrel::tool;

const char* const kUsage =
    "usage: nimbrel COMMAND [arguments]\n"
    "\n"
    "commands:\n"
    "  bake [PROJECT.prj] [--out DIR] [--start F] [--stop F] [--oversampling N] [--fps N]\n"
    "       [--content DIR] [--settings DIR] [--scene FILE.lws] [--no-objects] [--no-scene]\n"
    "       [--threads N] [--quiet] [--host-scene FILE.lws]\n"
    "      simulate and record the project, write its motion, object and scene files\n"
    "  render [PROJECT.prj] --frame F [--view NAME] [--size WxH] -o FILE.png\n"
    "       [same project options]\n"
    "      write the wireframe preview at frame F to a PNG file\n"
    "  edit [PROJECT.prj] [--scale N] [--screenshot FILE.png [--frame F] [--page NAME]]\n"
    "      open the editor in a window (or write its picture)\n"
    "  new FILE.prj [--force]\n"
    "      write the built-in default project\n"
    "  dump FILE.nbm|FILE.lwo|FILE.nbo\n"
    "      list a motion, particle object or mapping file\n"
    "  export [PROJECT.prj] [--out DIR] [--width M] [same project options]\n"
    "      simulate the project, write every group as a time-sampled USD text layer\n"
    "\n"
    "  nimbrel --help | --version | COMMAND --help\n"
    "\n"
    "Exit status: 0 when every output was written, 1 when some file (or the listing on standard\n"
    "output) could not be written, 2 for wrong arguments or an unreadable project or host\n"
    "scene, 130 or 143 when a bake was stopped by SIGINT or SIGTERM.\n";

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&);
    const char* help;
};

const Command kCommands[] = {
    {"bake", &RunBake, kBakeHelp},
    {"render", &RunRender, kRenderHelp},
    {"edit", &RunEdit, kEditHelp},
    {"new", &RunNew, kNewHelp},
    {"dump", &RunDump, kDumpHelp},
    {"export", &RunExport, kExportHelp},
};

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

// Standard output through a buffer that keeps the system's reason of a failed write: a
// listing that did not reach its reader (a full disk behind "> file") makes a successful
// command fail with status 1.
int FinishOutput(nimbrel::CDescriptorBuffer& out, int status)
{
    std::cout.flush();
    if (out.Flush()) return status;
    Error(std::string("cannot write to standard output: ") + std::strerror(out.Error()));
    return status == kExitOk ? kExitWriteFailed : status;
}

int Run(const std::vector<std::string>& args)
{
    if (args.empty()) {
        std::cerr << kUsage;
        return kExitUsage;
    }
    if (IsHelp(args[0]) || args[0] == "help") {
        if (args.size() > 1)
            for (const Command& c : kCommands)
                if (args[1] == c.name) {
                    std::cout << c.help;
                    return kExitOk;
                }
        std::cout << kUsage;
        return kExitOk;
    }
    if (args[0] == "--version") {
        std::cout << "nimbrel " << NIMBREL_VERSION << '\n';
        return kExitOk;
    }
    for (const Command& c : kCommands) {
        if (args[0] != c.name) continue;
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        for (const std::string& a : rest)
            if (IsHelp(a)) {
                std::cout << c.help;
                return kExitOk;
            }
        return c.run(rest);
    }
    Error("unknown command '" + args[0] + "'");
    std::cerr << kUsage;
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    nimbrel::CDescriptorBuffer out(STDOUT_FILENO, false);
    std::streambuf* const previous = std::cout.rdbuf(&out);
    const int status = FinishOutput(out, Run(args));
    std::cout.rdbuf(previous);
    return status;
}
