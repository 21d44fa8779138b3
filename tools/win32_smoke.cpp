// win32_smoke: the editor's main window through the Win32 display, for a run under wine that
// checks the Windows pieces: the display (the window, its picture, clicks, typing, the close
// box), the glyph table's fonts, the settings folder, the PNG writer and the host windows'
// disabling. It opens the default project as the activation does and ends when the window
// closes. What it saw goes to standard output, one "name value..." line each:
//   window L T R B          the main window's client area on the screen
//   field ID L T R B TEXT   the first edit field of the page shown, on the screen
//   about L T R B           the "About..." button, which opens a modal dialog
//   types L T R B           the item type box, whose list is a popup window
//   picture FILE            the window's first presented picture, written as a PNG
//   focus-text TEXT         the text of the focused control when the window closed
//   host-window D E         the host's window was disabled during the run (D) and enabled after (E)
//   result N / presents N   the modal run's result and the presents made
// With --objects DIR it opens no window: it simulates to --frame F (default 90) and writes
// every group's object file into DIR ("Create Object Now"), for a comparison of the
// simulation's bytes with Linux's, and says "objects STATUS".
// Usage: win32_smoke [--settings DIR] [--picture FILE.png] [--scale N] [--objects DIR [--frame F]]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/png_file.h"
#include "platform/display/win32_display.h"
#include "platform/display/win32_host_windows.h"
#include "platform/gfx/font.h"
#include "platform/layout/stand_in_host.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/window.h"
#include "platform/ui/window_prompts.h"
#include "shell/main_dialog.h"
#include "shell/main_window.h"
#include "shell/module.h"

using namespace nimbrel;

namespace {

// The main window's "About..." button and item type box.
constexpr int kIdAbout = 1023;
constexpr int kIdItemType = 1006;

void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string RectText(const Rect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

// The first shown, enabled window with a caret (an edit field) under `wnd`, depth first.
CWnd* FirstField(CWnd& wnd)
{
    for (CWnd* child : wnd.GetChildren()) {
        if (!child->IsShown() || !child->IsEnabledInTree()) continue;
        if (child->UsesCaret()) return child;
        if (CWnd* found = FirstField(*child)) return found;
    }
    return nullptr;
}

// The display as the modal loop's input source, reporting what the run shows after each turn.
class Watcher : public InputSource {
public:
    Watcher(CWin32Display& display, CUiContext& ui, std::string picture)
        : display_(display), ui_(ui), picture_(std::move(picture))
    {
    }
    void Watch(CMainWindow* window) { window_ = window; }
    bool Pump() override
    {
        const bool more = display_.Pump();
        if (window_ && !reported_ && display_.Picture(*window_)) {
            reported_ = true;
            Say("window " + RectText(window_->GetWindowRect()));
            if (CWnd* field = FirstField(*window_))
                Say("field " + std::to_string(field->GetDlgCtrlID()) + " " +
                    RectText(field->ClientToScreen(Rect{0, 0, field->GetWindowRect().Width(),
                                                        field->GetWindowRect().Height()})) +
                    " " + field->GetWindowText());
            for (const auto& [id, name] : {std::pair{kIdAbout, "about "}, std::pair{kIdItemType, "types "}})
                if (CWnd* control = window_->GetDlgItem(id))
                    Say(name + RectText(control->ClientToScreen(
                                   Rect{0, 0, control->GetWindowRect().Width(), control->GetWindowRect().Height()})));
            if (!picture_.empty()) {
                std::string error;
                if (WritePng(picture_, *display_.Picture(*window_), PngChannels::kRgb, &error))
                    Say("picture " + picture_);
                else
                    Say("picture-failed " + error);
            }
        }
        if (CWnd* focus = ui_.GetFocus()) focusText_ = focus->GetWindowText();
        return more;
    }
    const std::string& FocusText() const { return focusText_; }

private:
    CWin32Display& display_;
    CUiContext& ui_;
    std::string picture_;
    CMainWindow* window_ = nullptr;
    bool reported_ = false;
    std::string focusText_;
};

}  // namespace

int main(int argc, char** argv)
{
    std::string settings, picture, objects;
    int scale = 1;
    int frame = 90;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--settings" && i + 1 < argc) settings = argv[++i];
        else if (arg == "--picture" && i + 1 < argc) picture = argv[++i];
        else if (arg == "--scale" && i + 1 < argc) scale = std::atoi(argv[++i]);
        else if (arg == "--objects" && i + 1 < argc) objects = argv[++i];
        else if (arg == "--frame" && i + 1 < argc) frame = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: win32_smoke [--settings DIR] [--picture FILE.png] [--scale N] [--objects DIR [--frame F]]\n");
            return 2;
        }
    }
    const std::filesystem::path settingsFolder =
        settings.empty() ? SettingsStore::DefaultFolder() : std::filesystem::path(settings);
    Say("settings " + settingsFolder.string());

    CStandInHost host;
    host.SetFrameRate(30);
    host.SetContentDirectory(std::filesystem::current_path().string());
    host.Install();

    if (!objects.empty()) {
        ModuleData data(settingsFolder);
        int status = -1;
        data.modalRun = [&](CMainDialog& editor) {
            editor.SetUp();
            status = editor.SimulateToFrame(frame) ? editor.CreateObjectsForAllGroups(objects) : -2;
            return editor.Close();
        };
        Activate(3, &CStandInHost::Global, nullptr, data);
        Say("objects " + std::to_string(status));
        return status == 0 ? 0 : 1;
    }

    // A window of the host's main class, which the run disables and enables again.
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = DefWindowProcA;
    hostClass.hInstance = GetModuleHandleA(nullptr);
    hostClass.lpszClassName = "WMgrBasic";
    RegisterClassA(&hostClass);
    HWND hostWindow = CreateWindowExA(0, "WMgrBasic", "host", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                      hostClass.hInstance, nullptr);

    CUiContext ui;
    CWin32Display display;
    std::string error;
    if (!display.Open(ui, &error)) {
        std::fprintf(stderr, "win32_smoke: %s\n", error.c_str());
        return 1;
    }
    display.SetOwnerWindow(hostWindow);
    Watcher watcher(display, ui, picture);
    ui.SetInputSource(&watcher);
    ui.SetDialogScale(scale);
    ui.SetFont(std::make_shared<CFont>(DefaultFontPath(), CFont::kDefaultPixelSize * scale));

    CWindowPrompts prompts(ui);
    ModuleData data(settingsFolder);
    data.prompts = &prompts;
    HostWindowList disabled;
    bool disabledDuringRun = false;
    data.disableHostWindows = [&] { disabled = DisableHostWindows(); };
    data.enableHostWindows = [&] { EnableHostWindows(disabled); };
    int result = -1;
    data.modalRun = [&](CMainDialog& editor) {
        editor.SetUp();
        CMainWindow window(editor);
        watcher.Watch(&window);
        disabledDuringRun = hostWindow && !IsWindowEnabled(hostWindow);
        result = window.DoModal(ui);
        watcher.Watch(nullptr);
        return result;
    };
    Activate(3, &CStandInHost::Global, nullptr, data);
    Say("focus-text " + watcher.FocusText());
    Say(std::string("host-window ") + (disabledDuringRun ? "1" : "0") + " " +
        (hostWindow && IsWindowEnabled(hostWindow) ? "1" : "0"));
    Say("result " + std::to_string(result));
    Say("presents " + std::to_string(display.PresentCount()));
    display.Close();
    if (hostWindow) DestroyWindow(hostWindow);
    return 0;
}
