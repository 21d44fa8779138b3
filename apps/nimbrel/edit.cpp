// nimbrel edit: the editor in a real window. The module's activation runs on a stand-in host
// as it would in the animation program, and its modal run is the main dialog's window shown
// through the SDL display; with --screenshot the window is painted into a picture instead,
// with no display at all.
#include <filesystem>
#include <iostream>
#include <memory>

#include "commands.h"
#include "shell/editor_history.h"
#include "shell/editor_memory.h"
#include "shell/main_dialog.h"
#include "shell/main_window.h"
#include "shell/module.h"
#include "platform/gfx/font.h"
#include "files/png_file.h"
#include "platform/gfx/png_io.h"
#include "platform/layout/stand_in_host.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_prompts.h"
#ifdef NIMBREL_HAVE_DISPLAY
#include "platform/display/sdl_display.h"
#endif

namespace nimbrel {
namespace tool {

extern const char* const kEditHelp;
int RunEdit(const std::vector<std::string>& args);

const char* const kEditHelp =
    "usage: nimbrel edit [PROJECT.prj] [--scale N] [--screenshot FILE.png [--frame F] [--page NAME]]\n"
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
    "  --host-scene FILE.lws, --start F, --stop F, --oversampling N, --fps N, --content DIR,\n"
    "  --settings DIR, --quiet\n"
    "                      as for nimbrel bake\n"
    "\n"
    "Exit status: 0 when the editor was closed (or the picture written), 1 when the picture\n"
    "could not be written, 2 for wrong arguments, an unreadable project or no display.\n";

namespace {

struct EditArgs {
    ProjectArgs project;
    int scale = 0;  // 0: from the display
    std::string screenshot;
    int32_t frame = 0;
    bool frameGiven = false;
    std::string page;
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

// The window painted after playing to the frame, written as a PNG.
int Screenshot(CUiContext& ui, CMainDialog& editor, const EditArgs& args)
{
    CMainWindow window(editor);
    if (!window.Create(ui)) {
        Error("the editor's window could not be made");
        return kExitUsage;
    }
    int status = kExitOk;
    if (!args.page.empty() && !editor.SelectItemType(args.page)) {
        Error("the editor has no item type named '" + args.page + "'");
        status = kExitUsage;
    }
    if (status == kExitOk && args.frame != editor.Transport().StartFrame() && !editor.SimulateToFrame(args.frame)) {
        Error("the simulation did not reach frame " + std::to_string(args.frame) +
              " (it starts at the start frame and ends at a stop frame; see --start and --stop)");
        status = kExitUsage;
    }
    if (status == kExitOk) {
        editor.RedrawPreview();
        window.SyncFromModel();
        CImage picture;
        std::string error;
        if (!PaintWindowTree(window, picture) || !WritePng(args.screenshot, picture, PngChannels::kRgb, &error)) {
            Error("cannot write " + args.screenshot + (error.empty() ? std::string() : ": " + error));
            status = kExitWriteFailed;
        } else if (!args.project.quiet) {
            std::cout << "Created " << args.screenshot << " (" << picture.Width() << "x" << picture.Height()
                      << ", frame " << editor.Transport().CurrentFrame() << ")\n";
        }
    }
    window.DestroyWindow();
    return status;
}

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

    CUiContext ui;
#ifdef NIMBREL_HAVE_DISPLAY
    CSdlDisplay display;
#endif
    const bool windowed = args.screenshot.empty();
    if (windowed) {
#ifdef NIMBREL_HAVE_DISPLAY
        std::string error;
        if (!display.Open(ui, nullptr, &error)) {
            Error(error);
            return kExitUsage;
        }
        if (args.scale == 0) args.scale = display.SuggestedScale();
#else
        Error("this nimbrel was built without the SDL2 display; only --screenshot works");
        return kExitUsage;
#endif
    }
    if (args.scale == 0) args.scale = 1;
    ui.SetDialogScale(args.scale);
    ui.SetFont(std::make_shared<CFont>(DefaultFontPath(), CFont::kDefaultPixelSize * args.scale));

    CWindowPrompts prompts(ui);
    ModuleData data(SettingsFolderOf(session));
    data.prompts = &prompts;
    int status = kExitOk;
    data.modalRun = [&](CMainDialog& editor) {
        // The first set-up builds the default project; a project given replaces it, and the
        // window's own set-up then shows it as a reopened editor shows the project it left.
        editor.SetUp();
        if ((status = PrepareProject(editor, args.project)) != kExitOk) return editor.Close();
        if (!windowed) {
            status = Screenshot(ui, editor, args);
            return editor.Close();
        }
        CEditorHistory history(editor);
        std::string opened = args.project.project ? *args.project.project : std::string();
        if (opened.empty()) opened = OfferLastProject(editor, prompts, data.settings);
        history.Start(opened);
        CMainWindow window(editor, nullptr, &history);
        if (const auto place = RememberedWindowPlace(data.settings)) window.SetInitialPosition(*place);
        window.SetPlacementHandler([&data](const Rect& r) { RememberWindowPlace(data.settings, r); });
        const int result = window.DoModal(ui);
        if (result == kModalFailed && !data.editor) status = kExitUsage;
        RememberProject(data.settings, history.FileName());
        return result;
    };
    Activate(3, &CStandInHost::Global, nullptr, data);
#ifdef NIMBREL_HAVE_DISPLAY
    display.Close();
#endif
    return status;
}

}  // namespace tool
}  // namespace nimbrel
