// nimbrel edit: the editor in a real window. The tool is the host: it loads the module file
// (nimbrel.p beside the tool, or --module FILE) as the animation program loads it, answers
// the host's services from a stand-in host filled from its arguments, offers the options of
// the command line to the module's window run, and activates the module's server once. The
// module opens the window itself; with --screenshot it paints it into a picture instead.
#include <algorithm>
#include <iostream>
#include <string>

#include "commands.h"
#include "platform/layout/module_host.h"
#include "platform/layout/stand_in_host.h"
#include "shell/module.h"

namespace nimbrel {
namespace tool {

extern const char* const kEditHelp;
int RunEdit(const std::vector<std::string>& args);

const char* const kEditHelp =
    "usage: nimbrel edit [PROJECT.prj] [--scale N] [--screenshot FILE.png [--frame F] [--page NAME]]\n"
    "                    [--module FILE] [--activations N]\n"
    "\n"
    "Opens the editor in a window. With PROJECT the file is loaded as \"Load Project...\" loads\n"
    "it; without it the project open last is offered, else the built-in default project is\n"
    "shown. Ctrl+Z undoes a change, Ctrl+Y (or Ctrl+Shift+Z) redoes it; closing over unsaved\n"
    "changes asks first. The editor keeps its remembered folders, its place on the screen and\n"
    "its last project in the per-user settings (or in --settings DIR).\n"
    "\n"
    "options:\n"
    "  --scale N           draw the window N times as large (1 to 4; default: from the\n"
    "                      display's resolution)\n"
    "  --screenshot FILE   open no window: play to --frame F (default 0), write the main\n"
    "                      window's picture to FILE (PNG) and exit\n"
    "  --page NAME         with --screenshot: show the page of item type NAME\n"
    "  --module FILE       the plug-in module to load (default: nimbrel.p beside nimbrel)\n"
    "  --activations N     open the editor N times in one load of the module, as a host\n"
    "                      does when the user chooses it again (1 to 100; default 1)\n"
    "  --host-scene FILE.lws, --start F, --stop F, --oversampling N, --fps N, --content DIR,\n"
    "  --settings DIR, --quiet\n"
    "                      as for nimbrel bake\n"
    "\n"
    "Exit status: 0 when the editor was closed (or the picture written), 1 when the picture\n"
    "could not be written, 2 for wrong arguments, an unreadable project, no display or a\n"
    "module that cannot be loaded.\n";

namespace {

struct EditArgs {
    ProjectArgs project;
    int scale = 0;  // 0: from the display
    std::string screenshot;
    int32_t frame = 0;
    bool frameGiven = false;
    std::string page;
    std::string module;  // empty: beside the tool
    uint32_t activations = 1;
};

int ReadEditArgs(const std::vector<std::string>& list, EditArgs& args)
{
    ArgReader reader(list);
    while (!reader.Done()) {
        std::string value;
        if (reader.Is("--scale")) {
            if (!reader.Value(value)) return kExitUsage;
            uint32_t n = 0;
            if (!ParseUnsigned(value, n) || n < 1 || n > 4) {
                Error("--scale wants a whole number from 1 to 4, not '" + value + "'");
                return kExitUsage;
            }
            args.scale = static_cast<int>(n);
            continue;
        }
        if (reader.Is("--screenshot")) {
            if (!reader.Value(value)) return kExitUsage;
            args.screenshot = value;
            continue;
        }
        if (reader.Is("--frame")) {
            if (!reader.Value(value)) return kExitUsage;
            if (!ParseInt32(value, args.frame)) {
                Error("--frame wants a whole frame number, not '" + value + "'");
                return kExitUsage;
            }
            args.frameGiven = true;
            continue;
        }
        if (reader.Is("--page")) {
            if (!reader.Value(value)) return kExitUsage;
            args.page = value;
            continue;
        }
        if (reader.Is("--activations")) {
            if (!reader.Value(value)) return kExitUsage;
            if (!ParseUnsigned(value, args.activations) || args.activations < 1 || args.activations > 100) {
                Error("--activations wants a whole number from 1 to 100, not '" + value + "'");
                return kExitUsage;
            }
            continue;
        }
        if (reader.Is("--module")) {
            if (!reader.Value(value)) return kExitUsage;
            if (value.empty()) {
                Error("--module wants a module file");
                return kExitUsage;
            }
            args.module = value;
            continue;
        }
        const int taken = ReadProjectArg(reader, args.project);
        if (taken < 0) return kExitUsage;
        if (taken == 0) {
            Error("unknown option '" + reader.Peek() + "' (see nimbrel edit --help)");
            return kExitUsage;
        }
    }
    if (args.screenshot.empty() && (args.frameGiven || !args.page.empty())) {
        Error("--frame and --page go with --screenshot FILE.png");
        return kExitUsage;
    }
    return kExitOk;
}

// The module's way back: its messages in the tool's forms, its outcome as the exit status.
int g_outcome = kExitOk;

void OnModuleMessage(int kind, const char* text)
{
    const std::string line = text ? text : "";
    if (kind == NB_MESSAGE_ERROR) Error(line);
    else if (kind == NB_MESSAGE_NOTE) Note(line);
    else if (kind == NB_MESSAGE_RESULT) std::cout << Escaped(line) << '\n';
    else std::cerr << Escaped(line) << '\n';
}

void OnModuleFinished(int outcome) { g_outcome = outcome; }

}  // namespace

int RunEdit(const std::vector<std::string>& list)
{
    EditArgs args;
    if (const int status = ReadEditArgs(list, args); status != kExitOk) return status;

    // The editor remembers its folders, its place and its last project for the user.
    SessionArgs session = SessionOf(args.project);
    session.userSettings = true;
    CStandInHost host;
    if (const int status = PrepareHost(session, host); status != kExitOk) return status;

    const ProjectArgs& p = args.project;
    EditorOptions options{};
    options.project = p.project ? p.project->c_str() : nullptr;
    options.settingsFolder = p.settings.empty() ? nullptr : p.settings.c_str();
    options.scale = args.scale;
    options.hasStart = p.start.has_value();
    options.start = p.start.value_or(0);
    options.hasStop = p.stop.has_value();
    options.stop = p.stop.value_or(0);
    options.oversampling = p.oversampling.value_or(0);
    options.threads = p.threads.value_or(0);
    options.quiet = p.quiet;
    options.screenshot = args.screenshot.empty() ? nullptr : args.screenshot.c_str();
    options.hasFrame = args.frameGiven;
    options.frame = args.frame;
    options.page = args.page.empty() ? nullptr : args.page.c_str();
    options.message = &OnModuleMessage;
    options.finished = &OnModuleFinished;
    host.SetEditorOptions(&options);

    const std::string file = args.module.empty() ? ModuleBesideProgram() : args.module;
    CModuleHost module;
    std::string error;
    if (!module.Load(file, kServerClass, kServerName, error)) {
        Error(error);
        return kExitUsage;
    }
    // Each activation's outcome counts; the worst is the exit status.
    int status = kExitOk;
    for (uint32_t i = 0; i < args.activations; ++i) {
        g_outcome = kExitOk;
        const int told = host.PlayServicesCalls();
        if (module.Activate(&CStandInHost::Global) != NB_AFUNC_OK) {
            Error("the module '" + file + "' refused the activation");
            g_outcome = kExitUsage;
        }
        // The editor closed with OK: as the host's playback plug-in would, say so.
        if (host.PlayServicesCalls() > told && args.screenshot.empty() && !p.quiet)
            std::cout << "The editor was closed with OK; the playback plug-in was told to pick up the motion files\n";
        status = std::max(status, g_outcome);
        if (g_outcome == kExitUsage) break;
    }
    module.Unload();
    return status;
}

}  // namespace tool
}  // namespace nimbrel
