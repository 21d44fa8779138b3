// nimbrel: the command-line tool of Nimbrel Create. Bakes projects without a window (the
// editor's own steps), renders the preview to PNG, writes the default project and lists
// output files.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

namespace {

using namespace nimbrel::tool;

const char* const kUsage =
    "usage: nimbrel COMMAND [arguments]\n"
    "\n"
    "commands:\n"
    "  bake [PROJECT.prj] [--out DIR] [--start F] [--stop F] [--oversampling N] [--fps N]\n"
    "       [--content DIR] [--settings DIR] [--scene FILE.lws] [--no-objects] [--no-scene]\n"
    "       [--threads N] [--quiet]\n"
    "      simulate and record the project, write its motion, object and scene files\n"
    "  render [PROJECT.prj] --frame F [--view NAME] [--size WxH] -o FILE.png\n"
    "       [same project options]\n"
    "      write the wireframe preview at frame F to a PNG file\n"
    "  new FILE.prj\n"
    "      write the built-in default project\n"
    "  dump FILE.nbm|FILE.lwo|FILE.nbo\n"
    "      list a motion, particle object or mapping file\n"
    "\n"
    "  nimbrel --help | --version | COMMAND --help\n"
    "\n"
    "Exit status: 0 when every output was written, 1 when some file could not be written,\n"
    "2 for wrong arguments or an unreadable project.\n";

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>&);
    const char* help;
};

const Command kCommands[] = {
    {"bake", &RunBake, kBakeHelp},
    {"render", &RunRender, kRenderHelp},
    {"new", &RunNew, kNewHelp},
    {"dump", &RunDump, kDumpHelp},
};

bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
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
