// CUiContext: the run-time of the window framework. It holds what is global on a real desktop:
// the top-level windows, the keyboard focus and the mouse capture, the queue of posted messages,
// the clock with the window timers, the modal loops, and the services controls use (prompts,
// cursor, text measurement, the application title). Input arrives through its KeyDown, Char,
// Mouse... calls, from a display backend or from CUiDriver in tests; after each input event the
// posted messages are delivered.
//
// The dialog manager lives here too: a key is first offered to the dialogs around the focus
// (CDialog::PreTranslateKey); then Tab and Shift+Tab move the focus in tab order, Enter clicks
// the focused push button or goes to the focused control's dialog (CDialog::OnEnterKey), Escape
// goes to that dialog's OnEscapeKey.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/ui/cursor.h"
#include "platform/ui/messages.h"
#include "platform/ui/prompts.h"
#include "platform/ui/ui_types.h"

namespace nimbrel {

class CWnd;
class CDialog;
class CFont;

// Where a modal loop gets the user's next input when it has nothing else to do.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Feeds one piece of input into the context; false when there is no more.
    virtual bool Pump() = 0;
};

class CUiContext {
public:
    CUiContext();
    ~CUiContext();  // destroys the windows still open
    CUiContext(const CUiContext&) = delete;
    CUiContext& operator=(const CUiContext&) = delete;

    // ---- services ----
    void SetPrompts(Prompts* prompts) { prompts_ = prompts ? prompts : &silentPrompts_; }
    Prompts& GetPrompts() const { return *prompts_; }
    void SetCursor(Cursor* cursor) { cursor_ = cursor ? cursor : &defaultCursor_; }
    Cursor& GetCursor() const { return *cursor_; }
    // A drag that holds the hidden cursor in place asks for relative mouse motion while it
    // runs; a display backend then reports motion around the held point instead of the
    // pointer's absolute position.
    void SetRelativeMouseMode(bool on) { relativeMouse_ = on; }
    bool RelativeMouseMode() const { return relativeMouse_; }
    void SetAppTitle(std::string title) { appTitle_ = std::move(title); }
    const std::string& AppTitle() const { return appTitle_; }
    // A message box through the prompts; an empty caption is the application title.
    int ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons);
    Size ScreenSize() const { return screen_; }
    void SetScreenSize(Size size) { screen_ = size; }
    // Width and height of a window border, by which pages are inset into their frames.
    Size BorderSize() const { return {1, 1}; }
    // Text width in pixels: the measure when one is set, else the font's widths when a font is
    // set, else kAverageCharWidth (times the scale) per character.
    void SetTextMeasure(std::function<int(std::string_view)> measure) { measure_ = std::move(measure); }
    int TextWidth(std::string_view text) const;
    // The font windows paint with and measure by; null until set (painting then uses the
    // shared default font at the scaled size).
    void SetFont(std::shared_ptr<CFont> font) { font_ = std::move(font); }
    const std::shared_ptr<CFont>& GetFont() const { return font_; }
    // The font for painting: the set one, else the shared default scaled one.
    std::shared_ptr<CFont> PaintFont() const;
    // Dialog units are converted at this integer scale (1 to kMaxDialogScale); set it before
    // windows are made.
    void SetDialogScale(int scale);
    int DialogScale() const { return scale_; }
    // Height of a line of text and of a list row: kLineHeight times the scale.
    int LineHeight() const { return kLineHeight * scale_; }
    void SetClipboard(Clipboard* clipboard) { clipboard_ = clipboard ? clipboard : &memoryClipboard_; }
    Clipboard& GetClipboard() const { return *clipboard_; }

    // ---- painting ----
    // Counts the invalidations of all windows, so a display can tell cheaply whether
    // anything needs painting.
    void NoteInvalid() { ++paintSerial_; }
    std::uint64_t PaintSerial() const { return paintSerial_; }
    // The caret blinks with this half period while its window has the focus; typing and
    // clicking show it again at once.
    static constexpr std::uint64_t kCaretBlinkMs = 530;
    bool CaretVisible() const;
    void ResetCaretBlink();
    // Tool tips show after the mouse rested this long on a control with a tip, for so long.
    static constexpr std::uint64_t kToolTipDelayMs = 500;
    static constexpr std::uint64_t kToolTipShowMs = 5000;
    // The tip window while a tip is shown, else null.
    CWnd* ToolTipWindow() const;
    const std::string& ToolTipShown() const { return tipText_; }
    // When the next timer tick, caret blink or tool tip falls due on the clock; none when
    // nothing is waiting for time.
    std::optional<std::uint64_t> NextTimerDue() const;
    // ---- queued messages ----
    bool Post(CWnd& target, Msg msg, WParam w, LParam l);
    // Delivers the queued messages in order, including those posted while delivering.
    void DeliverPosted();
    // Called when an outermost input event or timer tick has been handled (a modal dialog run
    // inside one ends first): where an editor notes what the user's action changed.
    void SetAfterEventHandler(std::function<void()> handler) { afterEvent_ = std::move(handler); }
    std::size_t PostedCount() const { return queue_.size(); }

    // ---- clock and timers ----
    std::uint64_t Now() const { return now_; }
    // Moves the clock forward; every timer tick that falls due is delivered in time order, one
    // kMsgTimer per elapsed period, each followed by the posted messages.
    void AdvanceClock(std::uint64_t ms);
    // Starts a timer or restarts it with a new period (at least 1 ms).
    bool SetTimer(CWnd& wnd, unsigned id, unsigned periodMs);
    bool KillTimer(CWnd& wnd, unsigned id);
    // The period of a running timer, 0 when there is none.
    unsigned TimerPeriod(const CWnd& wnd, unsigned id) const;

    // ---- focus and capture ----
    CWnd* GetFocus() const { return focus_; }
    // Sends kMsgKillFocus to the window that loses the focus, then kMsgSetFocus to the new one.
    // Refused (false) for a window that is not visible and enabled or lies outside the active
    // modal dialog. If the loser's handler moves the focus elsewhere, that move wins.
    bool SetFocus(CWnd* wnd);
    // Focus as by keyboard navigation: edits select their text.
    bool FocusByKeyboard(CWnd& wnd);
    // Tab order of the focused window's top-level window (or the active window).
    bool MoveFocus(bool forward);
    CWnd* GetCapture() const { return capture_; }
    void SetCapture(CWnd& wnd);
    void ReleaseCapture();

    // ---- input ----
    void KeyDown(int key);
    void KeyUp(int key);
    void Char(int ch);
    // Shift, Control and Alt held (kModShift, kModControl, kModAlt), as the display last
    // reported them with SetModifiers, before the event they came with. It is the one path:
    // the context never infers them from keys, so a display that saw a modifier change
    // elsewhere (another window, a lost focus) is never contradicted.
    unsigned Modifiers() const { return modifiers_; }
    void SetModifiers(unsigned modifiers) { modifiers_ = modifiers; }
    // kMsgLButtonDown ... kMsgRButtonDblClk at a screen point: to the capture window, else to
    // the enabled window under the point.
    void MouseButton(Msg message, Point screen);
    void MouseMove(Point screen);
    // The wheel turned by `notches` (positive away from the user) with the mouse at `screen`:
    // to the capture window, else the window under the point, and on to its parents until
    // one handles it.
    void MouseWheel(Point screen, int notches);
    unsigned MouseButtonsDown() const { return buttons_; }
    // The buttons the display says are down (a release outside every window was missed).
    void SetMouseButtonsDown(unsigned buttons) { buttons_ = buttons; }

    // ---- windows ----
    CWnd* WindowFromPoint(Point screen) const;
    // The cursor shape the window under `screen` asks for (the capturing window during a
    // drag); the arrow over nothing.
    int CursorShapeAt(Point screen) const;
    CDialog* ActiveModal() const { return modal_.empty() ? nullptr : modal_.back().dialog; }
    // The topmost modal dialog, else the last created visible top-level window that is no
    // popup.
    CWnd* ActiveWindow() const;
    const std::vector<CWnd*>& TopLevels() const { return topLevels_; }
    void SetInputSource(InputSource* source) { input_ = source; }
    InputSource* GetInputSource() const { return input_; }

    // ---- used by CWnd and CDialog ----
    void RegisterTopLevel(CWnd& wnd);
    void Forget(CWnd& wnd);                 // the window is being destroyed
    void Replace(CWnd& old, CWnd& now);     // a control object took over a template control
    void LoseInputWithin(CWnd& wnd);        // the window was disabled or hidden
    void PushModal(CDialog& dialog);        // remembers the focus
    int RunModalLoop(CDialog& dialog);      // until EndDialog, or kModalFailed without input
    CWnd* PopModal(CDialog& dialog);        // returns the remembered focus, if still alive

private:
    struct Posted {
        CWnd* target;
        Msg msg;
        WParam w;
        LParam l;
    };
    struct Timer {
        CWnd* wnd;
        unsigned id;
        unsigned period;
        std::uint64_t due;
        std::uint64_t order;
    };
    struct ModalEntry {
        CDialog* dialog;
        CWnd* savedFocus;
    };
    // Delivers the posted messages when the outermost input event ends.
    class EventScope {
    public:
        explicit EventScope(CUiContext& ctx) : ctx_(ctx) { ++ctx_.depth_; }
        ~EventScope()
        {
            if (--ctx_.depth_ == 0) {
                ctx_.DeliverPosted();
                if (ctx_.afterEvent_) ctx_.afterEvent_();
            }
        }
        EventScope(const EventScope&) = delete;
        EventScope& operator=(const EventScope&) = delete;

    private:
        CUiContext& ctx_;
    };

    CWnd* MouseTarget(Point screen) const;
    // Offers a key to the dialogs from the focused window outwards (CDialog::PreTranslateKey);
    // true when one of them took it.
    bool PreTranslateKey(Msg msg, int key);
    void UpdateHover(Point screen);
    void HideToolTip();
    void UpdateTimedState(std::uint64_t before);

    SilentPrompts silentPrompts_;
    Prompts* prompts_ = &silentPrompts_;
    VirtualCursor defaultCursor_;
    Cursor* cursor_ = &defaultCursor_;
    std::string appTitle_ = "Nimbrel Create";
    Size screen_{1280, 1024};
    std::function<int(std::string_view)> measure_;
    std::shared_ptr<CFont> font_;
    int scale_ = 1;
    MemoryClipboard memoryClipboard_;
    Clipboard* clipboard_ = &memoryClipboard_;
    std::uint64_t paintSerial_ = 0;
    std::uint64_t caretEpoch_ = 0;
    CWnd* hover_ = nullptr;
    std::uint64_t hoverSince_ = 0;
    bool hoverDone_ = false;        // the tip of this hover was shown or cancelled
    std::unique_ptr<CWnd> tip_;
    std::uint64_t tipShownAt_ = 0;
    std::string tipText_;

    std::deque<Posted> queue_;
    std::uint64_t now_ = 0;
    std::uint64_t timerOrder_ = 0;
    std::vector<Timer> timers_;
    CWnd* focus_ = nullptr;
    CWnd* pendingFocus_ = nullptr;  // the window SetFocus is moving to, cleared if it goes away
    CWnd* capture_ = nullptr;
    unsigned modifiers_ = 0;
    bool relativeMouse_ = false;
    unsigned buttons_ = 0;
    int depth_ = 0;
    std::function<void()> afterEvent_;
    std::vector<CWnd*> topLevels_;
    std::vector<ModalEntry> modal_;
    InputSource* input_ = nullptr;
};

}  // namespace nimbrel
