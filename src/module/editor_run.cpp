// The module's window run of the editor: display, window, history, remembered place and
// project, the screenshot without a display, and the host's way back for messages and outcome.
#include "module/editor_run.h"

#include <cstdio>
#include <memory>
#include <string>

#include "files/png_file.h"
#include "platform/gfx/font.h"
#include "platform/gfx/png_io.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_prompts.h"
#include "shell/editor_history.h"
#include "shell/editor_memory.h"
#include "shell/main_dialog.h"
#include "shell/main_window.h"
#include "shell/module.h"
#include "shell/project_setup.h"
#if defined(_WIN32)
#include "platform/display/win32_display.h"
#elif defined(NIMBREL_HAVE_DISPLAY)
#include "platform/display/sdl_display.h"
#endif

namespace nimbrel {

namespace {

#if defined(_WIN32)
using PlatformDisplay = CWin32Display;
#elif defined(NIMBREL_HAVE_DISPLAY)
using PlatformDisplay = CSdlDisplay;
#else
// A module built without a display can still write screenshots.
struct PlatformDisplay {
    bool IsOpen() const { return false; }
    void Close() {}
};
#endif

// The host's way back: its message and outcome functions, else standard error.
class HostReply {
public:
    explicit HostReply(const EditorOptions* options) : options_(options) {}
    ~HostReply()
    {
        if (options_ && options_->finished) options_->finished(outcome_);
    }
    HostReply(const HostReply&) = delete;
    HostReply& operator=(const HostReply&) = delete;

    void Say(int kind, const std::string& text) const
    {
        if (options_ && options_->message) {
            options_->message(kind, text.c_str());
            return;
        }
        const char* prefix = kind == NB_MESSAGE_ERROR ? "nimbrel: error: " : kind == NB_MESSAGE_NOTE ? "nimbrel: " : "";
        std::fprintf(kind == NB_MESSAGE_RESULT ? stdout : stderr, "%s%s\n", prefix, text.c_str());
    }
    void Fail(int outcome, const std::string& text)
    {
        Say(NB_MESSAGE_ERROR, text);
        outcome_ = outcome;
    }
    bool Quiet() const { return options_ && options_->quiet; }

private:
    const EditorOptions* options_;
    int outcome_ = NB_RUN_DONE;
};

// Feeds the display's input and closes the window as its close box does once it has been
// shown: a host that only wants to see the window made, painted and closed with OK.
class CloseWhenShown : public InputSource {
public:
    CloseWhenShown(PlatformDisplay& display, InputSource& inner, CWnd& window)
        : display_(display), inner_(inner), window_(window)
    {
    }
    bool Pump() override
    {
        const bool more = inner_.Pump();
#if defined(_WIN32) || defined(NIMBREL_HAVE_DISPLAY)
        if (!sent_ && display_.Picture(window_) != nullptr) {
            sent_ = true;
            window_.PostMessage(kMsgClose);
        }
#endif
        return more;
    }

private:
    PlatformDisplay& display_;
    InputSource& inner_;
    CWnd& window_;
    bool sent_ = false;
};

ProjectSetup SetupFrom(const EditorOptions* options)
{
    ProjectSetup setup;
    if (!options) return setup;
    if (options->project) setup.project = std::string(options->project);
    if (options->hasStart) setup.start = options->start;
    if (options->hasStop) setup.stop = options->stop;
    if (options->oversampling) setup.oversampling = options->oversampling;
    if (options->threads) setup.threads = options->threads;
    setup.quiet = options->quiet != 0;
    return setup;
}

// The window painted after playing to the frame, written as a PNG.
void Screenshot(CUiContext& ui, CMainDialog& editor, const EditorOptions& options, HostReply& reply)
{
    CMainWindow window(editor);
    if (!window.Create(ui)) {
        reply.Fail(NB_RUN_REFUSED, "the editor's window could not be made");
        return;
    }
    const std::string file = options.screenshot;
    bool ok = true;
    if (options.page && !editor.SelectItemType(options.page)) {
        reply.Fail(NB_RUN_REFUSED, std::string("the editor has no item type named '") + options.page + "'");
        ok = false;
    }
    if (ok && options.hasFrame && options.frame != editor.Transport().StartFrame() &&
        !editor.SimulateToFrame(options.frame)) {
        reply.Fail(NB_RUN_REFUSED, "the simulation did not reach frame " + std::to_string(options.frame) +
                                       " (it starts at the start frame and ends at a stop frame; see --start and "
                                       "--stop)");
        ok = false;
    }
    if (ok) {
        editor.RedrawPreview();
        window.SyncFromModel();
        CImage picture;
        std::string error;
        if (!PaintWindowTree(window, picture) || !WritePng(file, picture, PngChannels::kRgb, &error)) {
            reply.Fail(NB_RUN_WRITE_FAILED, "cannot write " + file + (error.empty() ? std::string() : ": " + error));
        } else if (!reply.Quiet()) {
            reply.Say(NB_MESSAGE_RESULT, "Created " + file + " (" + std::to_string(picture.Width()) + "x" +
                                             std::to_string(picture.Height()) + ", frame " +
                                             std::to_string(editor.Transport().CurrentFrame()) + ")");
        }
    }
    window.DestroyWindow();
}

// Opens the platform's display over the context; false with the reason.
bool OpenDisplay(PlatformDisplay& display, CUiContext& ui, const EditorOptions* options, void* ownerWindow,
                 std::string& error)
{
#if defined(_WIN32)
    (void)options;
    display.SetOwnerWindow(ownerWindow);
    return display.Open(ui, &error);
#elif defined(NIMBREL_HAVE_DISPLAY)
    (void)ownerWindow;
    return display.Open(ui, options ? options->videoDriver : nullptr, &error);
#else
    (void)display, (void)ui, (void)options, (void)ownerWindow;
    error = "this module was built without a display; only screenshots can be made";
    return false;
#endif
}

int SuggestedScale(const PlatformDisplay& display)
{
#if defined(_WIN32) || defined(NIMBREL_HAVE_DISPLAY)
    return display.SuggestedScale();
#else
    (void)display;
    return 1;
#endif
}

}  // namespace

WindowRunState::WindowRunState() = default;
WindowRunState::~WindowRunState() = default;

int RunEditorWindow(CMainDialog& editor, ModuleData& data, WindowRunState& state, const EditorOptions* options)
{
    HostReply reply(options);
    const bool windowed = !options || !options->screenshot;

    CUiContext ui;
    PlatformDisplay display;
    if (windowed) {
        std::string error;
        if (!OpenDisplay(display, ui, options, editor.ParentWindow(), error)) {
            reply.Fail(NB_RUN_REFUSED, error);
            return kIdCancel;
        }
    }
    int scale = options && options->scale > 0 ? options->scale : 0;
    if (scale == 0) scale = windowed ? SuggestedScale(display) : 1;
    ui.SetDialogScale(scale);
    ui.SetFont(std::make_shared<CFont>(DefaultFontPath(), CFont::kDefaultPixelSize * scale));

    CWindowPrompts prompts(ui);
    editor.SetPrompts(&prompts);
    SetModuleUiContext(&ui);
    struct Restore {
        CMainDialog& editor;
        ModuleData& data;
        PlatformDisplay& display;
        ~Restore()
        {
            SetModuleUiContext(nullptr);
            editor.SetPrompts(data.prompts);
            if (display.IsOpen()) display.Close();
        }
    } restore{editor, data, display};

    // The first run sets the editor up (the default project) and lays the host's project over
    // it; later runs show the project as the last one left it.
    bool firstSetUp = false;
    if (!state.projectSetUp) {
        editor.SetUp();
        const bool ok = SetUpProject(editor, SetupFrom(options), [&reply](SetupMessage kind, const std::string& text) {
            if (kind == SetupMessage::kNote && reply.Quiet()) return;
            reply.Say(kind == SetupMessage::kError  ? NB_MESSAGE_ERROR
                      : kind == SetupMessage::kNote ? NB_MESSAGE_NOTE
                                                    : NB_MESSAGE_PLAIN,
                      text);
        });
        if (!ok) {
            reply.Fail(NB_RUN_REFUSED, "nothing was opened");
            return kIdCancel;
        }
        state.projectSetUp = true;
        firstSetUp = true;
    }
    if (!windowed) {
        Screenshot(ui, editor, *options, reply);
        return editor.Close();
    }

    if (!state.history) state.history = std::make_unique<CEditorHistory>(editor);
    if (firstSetUp) {
        std::string opened = options && options->project ? std::string(options->project) : std::string();
        if (opened.empty()) opened = OfferLastProject(editor, prompts, data.settings);
        state.history->Start(opened);
    }
    CMainWindow window(editor, nullptr, state.history.get());
    if (const auto place = RememberedWindowPlace(data.settings)) window.SetInitialPosition(*place);
    window.SetPlacementHandler([&data](const Rect& r) { RememberWindowPlace(data.settings, r); });
    std::unique_ptr<CloseWhenShown> closer;
    InputSource* const displayInput = ui.GetInputSource();
    if (options && options->closeWhenShown && displayInput) {
        closer = std::make_unique<CloseWhenShown>(display, *displayInput, window);
        ui.SetInputSource(closer.get());
    }
    const int result = window.DoModal(ui);
    ui.SetInputSource(displayInput);
    if (result == kModalFailed) reply.Say(NB_MESSAGE_NOTE, "the display ended the editor's window");
    RememberProject(data.settings, state.history->FileName());
    return result;
}

}  // namespace nimbrel
