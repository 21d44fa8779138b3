// The SDL2 display: windows, presenting, input translation, the cursor and the clipboard.
#include "platform/display/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "platform/ui/window_paint.h"

namespace nimbrel {

namespace {

// The framework's key code for an SDL key, 0 for keys it has no use for.
int VirtualKey(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return 112 + (key - SDLK_F1);
    switch (key) {
    case SDLK_BACKSPACE: return kKeyBack;
    case SDLK_TAB: return kKeyTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kKeyReturn;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kKeyShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kKeyControl;
    case SDLK_LALT:
    case SDLK_RALT: return kKeyAlt;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_SPACE: return kKeySpace;
    case SDLK_END: return kKeyEnd;
    case SDLK_HOME: return kKeyHome;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_UP: return kKeyUp;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return kKeyDelete;
    default: return 0;
    }
}

unsigned Modifiers(Uint16 mod)
{
    unsigned m = 0;
    if (mod & KMOD_SHIFT) m |= kModShift;
    if (mod & KMOD_CTRL) m |= kModControl;
    if (mod & KMOD_ALT) m |= kModAlt;
    return m;
}

unsigned ButtonsOf(Uint32 state)
{
    unsigned b = 0;
    if (state & SDL_BUTTON_LMASK) b |= kMouseLeft;
    if (state & SDL_BUTTON_RMASK) b |= kMouseRight;
    return b;
}

// The context's cursor on SDL. While it is hidden, or while the context asks for relative
// mouse motion, the position is virtual: moved by the real pointer's moves and set freely by
// the program. The real pointer is hidden and captured meanwhile, and every move is the
// difference of where two motion events found it, so no move is lost and none is cut at a
// window's edge (the captured pointer reports where it is also outside the window); when it
// nears the window's edge it is put back at the window's centre. When both end, the real
// pointer goes to the last position the program set.
class SdlCursor : public Cursor {
public:
    int Show(bool show) override
    {
        count_ += show ? 1 : -1;
        Apply();
        return count_;
    }
    Point GetPos() const override { return virtual_ ? pos_ : RealPos(); }
    void SetPos(Point screen) override
    {
        pos_ = screen;
        placed_ = true;
        if (!virtual_) SDL_WarpMouseGlobal(screen.x, screen.y);
    }

    // The context's wish for relative motion, read after every event.
    void SetRelativeWanted(bool wanted)
    {
        wanted_ = wanted;
        Apply();
    }
    bool Virtual() const { return virtual_; }
    // A motion event while virtual, the real pointer at `real`: the virtual position moves as
    // far as the real pointer did since the last event.
    // When it leaves `keepIn` it is put back at its centre; the moves that were on their way
    // before that still count from where they were, and the put-back itself counts as none.
    void FollowRealPointer(Point real, const Rect& keepIn)
    {
        if (warping_ && real == warpTo_) {
            last_ = real;
            warping_ = false;
            return;
        }
        pos_.x += real.x - last_.x;
        pos_.y += real.y - last_.y;
        last_ = real;
        // A put-back whose own move never came is given up after a few moves.
        if (warping_ && ++sinceWarp_ > 8) warping_ = false;
        if (!warping_ && keepIn.Width() > 0 && keepIn.Height() > 0 && !keepIn.Contains(real)) {
            warpTo_ = {(keepIn.left + keepIn.right) / 2, (keepIn.top + keepIn.bottom) / 2};
            SDL_WarpMouseGlobal(warpTo_.x, warpTo_.y);
            warping_ = true;
            sinceWarp_ = 0;
        }
    }
    static Point RealPointer() { return RealPos(); }
    void Track(Point screen)
    {
        pos_ = screen;
        placed_ = false;
        seen_ = screen;
        haveSeen_ = true;
    }
    // Ends the virtual position for good (the display closes).
    void Release()
    {
        if (!virtual_) return;
        SDL_CaptureMouse(SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
        virtual_ = false;
    }

private:
    void Apply()
    {
        const bool on = count_ < 0 || wanted_;
        if (on == virtual_) return;
        if (on) {
            // Moves count from where the last event found the pointer (the press that began the
            // drag); the virtual position starts where the program just put the cursor, which
            // a warp may not have reached yet, else there too.
            last_ = haveSeen_ ? seen_ : RealPos();
            warping_ = false;
            if (!placed_) pos_ = last_;
            SDL_ShowCursor(SDL_DISABLE);
            SDL_CaptureMouse(SDL_TRUE);
            virtual_ = true;
        } else {
            Release();
            SDL_WarpMouseGlobal(pos_.x, pos_.y);
        }
    }
    static Point RealPos()
    {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        return {x, y};
    }

    int count_ = 0;
    bool wanted_ = false;
    bool virtual_ = false;
    bool placed_ = false;  // pos_ was set by the program after the last reported position
    Point pos_;
    Point last_;  // the real pointer at the last motion event while virtual
    bool warping_ = false;  // put back at warpTo_, its own motion event not seen yet
    Point warpTo_;
    int sinceWarp_ = 0;
    Point seen_;  // where the last event found the real pointer while not virtual
    bool haveSeen_ = false;
};

// The desktop's clipboard where SDL has one, else one in the process.
class SdlClipboard : public Clipboard {
public:
    std::string GetText() const override
    {
        if (SDL_HasClipboardText()) {
            char* text = SDL_GetClipboardText();
            std::string out = text ? text : "";
            SDL_free(text);
            return out;
        }
        return local_;
    }
    void SetText(std::string_view text) override
    {
        local_.assign(text);
        SDL_SetClipboardText(local_.c_str());
    }

private:
    std::string local_;
};

}  // namespace

struct CSdlDisplay::Impl {
    struct Window {
        CWnd* wnd = nullptr;
        SDL_Window* sdl = nullptr;
        CWnd* modalOwner = nullptr;  // the owner's top-level window while this one is modal
        CImage image;
        bool needsPresent = true;
        Rect rect;
        std::string title;
    };

    std::vector<Window> windows;
    SdlCursor cursor;
    // The system cursors of the shapes windows ask for, made when first shown.
    SDL_Cursor* arrow = nullptr;
    SDL_Cursor* pan = nullptr;
    SDL_Cursor* zoom = nullptr;
    int shape = kCursorArrow;

    void ShowShape(int wanted)
    {
        if (wanted == shape) return;
        SDL_Cursor*& c = wanted == kCursorControl ? pan : wanted == kCursorAlt ? zoom : arrow;
        if (!c)
            c = SDL_CreateSystemCursor(wanted == kCursorControl ? SDL_SYSTEM_CURSOR_SIZEALL
                                       : wanted == kCursorAlt   ? SDL_SYSTEM_CURSOR_SIZEWE
                                                                : SDL_SYSTEM_CURSOR_ARROW);
        if (c) SDL_SetCursor(c);
        shape = wanted;
    }
    void FreeShapes()
    {
        for (SDL_Cursor** c : {&arrow, &pan, &zoom}) {
            if (*c) SDL_FreeCursor(*c);
            *c = nullptr;
        }
        shape = kCursorArrow;
    }
    SdlClipboard clipboard;
    InputSource* previousInput = nullptr;
    Cursor* previousCursor = nullptr;
    Clipboard* previousClipboard = nullptr;
    Uint64 lastTicks = 0;
    bool videoStarted = false;

    Window* Find(const CWnd* w)
    {
        for (Window& win : windows)
            if (win.wnd == w) return &win;
        return nullptr;
    }
    Window* FindId(Uint32 id)
    {
        for (Window& win : windows)
            if (win.sdl && SDL_GetWindowID(win.sdl) == id) return &win;
        return nullptr;
    }
};

CSdlDisplay::CSdlDisplay() : impl_(std::make_unique<Impl>()) {}

CSdlDisplay::~CSdlDisplay() { Close(); }

namespace {

// SDL keeps its hints and other state until SDL_Quit. When no part of the program uses SDL any
// more, it is let go, so that a module unloaded after its display closed leaves nothing behind.
void ReleaseSdlWhenUnused()
{
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace

bool CSdlDisplay::Open(CUiContext& ctx, const char* videoDriver, std::string* error)
{
    if (ctx_) return true;
    // Measured: with SDL's default radius a press 6 pixels from the last click came as a
    // double click, and a spin button stepped the wrong way.
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "2");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window surface is a plain framebuffer: no GL renderer behind it to load and start.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (videoDriver) SDL_SetHint(SDL_HINT_VIDEODRIVER, videoDriver);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        if (error) *error = std::string("the display cannot be opened: ") + SDL_GetError();
        ReleaseSdlWhenUnused();
        return false;
    }
    impl_->videoStarted = true;
    ctx_ = &ctx;
    quit_ = false;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) ctx.SetScreenSize({bounds.w, bounds.h});
    impl_->previousInput = ctx.GetInputSource();
    impl_->previousCursor = &ctx.GetCursor();
    impl_->previousClipboard = &ctx.GetClipboard();
    ctx.SetInputSource(this);
    ctx.SetCursor(&impl_->cursor);
    ctx.SetClipboard(&impl_->clipboard);
    impl_->lastTicks = SDL_GetTicks64();
    SDL_StartTextInput();
    return true;
}

void CSdlDisplay::Close()
{
    if (!ctx_) return;
    for (Impl::Window& w : impl_->windows)
        if (w.sdl) SDL_DestroyWindow(w.sdl);
    impl_->windows.clear();
    impl_->cursor.Release();
    impl_->FreeShapes();
    if (ctx_->GetInputSource() == this) ctx_->SetInputSource(impl_->previousInput);
    ctx_->SetCursor(impl_->previousCursor);
    ctx_->SetClipboard(impl_->previousClipboard);
    ctx_ = nullptr;
    if (impl_->videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    impl_->videoStarted = false;
    ReleaseSdlWhenUnused();
}

int CSdlDisplay::SuggestedScale() const
{
    float ddpi = 0, hdpi = 0, vdpi = 0;
    if (SDL_GetDisplayDPI(0, &ddpi, &hdpi, &vdpi) != 0 || !(hdpi > 0)) return 1;
    return std::clamp(static_cast<int>(std::lround(hdpi / 96.0f)), 1, 4);
}

const CImage* CSdlDisplay::Picture(const CWnd& window) const
{
    const Impl::Window* w = impl_->Find(&window);
    return w ? &w->image : nullptr;
}

std::uint32_t CSdlDisplay::WindowId(const CWnd& window) const
{
    const Impl::Window* w = impl_->Find(&window);
    return w && w->sdl ? SDL_GetWindowID(w->sdl) : 0;
}

void CSdlDisplay::Sync()
{
    if (!ctx_) return;
    impl_->cursor.SetRelativeWanted(ctx_->RelativeMouseMode());
    auto& windows = impl_->windows;
    // Windows that went away or were hidden lose their SDL window.
    const std::vector<CWnd*>& tops = ctx_->TopLevels();
    bool gone = false;
    for (std::size_t i = 0; i < windows.size();) {
        Impl::Window& w = windows[i];
        const bool alive = std::find(tops.begin(), tops.end(), w.wnd) != tops.end() && w.wnd->IsShown();
        if (alive) {
            ++i;
            continue;
        }
        SDL_DestroyWindow(w.sdl);
        gone = true;
        CWnd* owner = w.modalOwner;
        windows.erase(windows.begin() + static_cast<long>(i));
        if (Impl::Window* o = owner ? impl_->Find(owner) : nullptr) {
            // Without a window manager nobody gives the owner the keys back.
            SDL_RaiseWindow(o->sdl);
            SDL_SetWindowInputFocus(o->sdl);
        }
    }
    // A closed window (a drop-down list too) leaves the keys to the window that has them in the
    // framework; without a window manager the X server would give them to no one.
    if (gone)
        if (CWnd* active = ctx_->ActiveWindow())
            if (Impl::Window* a = impl_->Find(active->GetTopLevel()); a && !a->wnd->IsPopup())
                SDL_SetWindowInputFocus(a->sdl);
    for (CWnd* top : tops) {
        if (!top->IsShown()) continue;
        Impl::Window* w = impl_->Find(top);
        const Rect& r = top->GetWindowRect();
        if (!w) {
            Uint32 flags = SDL_WINDOW_HIDDEN;
            if (top->IsResizable()) flags |= SDL_WINDOW_RESIZABLE;
            if (top->IsPopup())
                flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_ALWAYS_ON_TOP |
                         (top->IsHitTestable() ? SDL_WINDOW_POPUP_MENU : SDL_WINDOW_TOOLTIP);
            SDL_Window* sdl = SDL_CreateWindow(top->GetWindowText().c_str(), r.left, r.top, std::max(r.Width(), 1),
                                               std::max(r.Height(), 1), flags);
            if (!sdl) continue;
            // Larger than it was made, never smaller.
            if (top->IsResizable()) SDL_SetWindowMinimumSize(sdl, std::max(r.Width(), 1), std::max(r.Height(), 1));
            windows.push_back({});
            w = &windows.back();
            w->wnd = top;
            w->sdl = sdl;
            w->rect = r;
            w->title = top->GetWindowText();
            if (top->IsDialog()) {
                auto* dialog = static_cast<CDialog*>(top);
                CWnd* owner = dialog->IsModal() && dialog->GetOwner() ? dialog->GetOwner()->GetTopLevel() : nullptr;
                if (Impl::Window* o = owner ? impl_->Find(owner) : nullptr) {
                    SDL_SetWindowModalFor(sdl, o->sdl);
                    w->modalOwner = owner;
                }
            }
            SDL_ShowWindow(sdl);
            if (!top->IsPopup()) {
                SDL_RaiseWindow(sdl);
                SDL_SetWindowInputFocus(sdl);
            }
        } else {
            if (r.left != w->rect.left || r.top != w->rect.top) SDL_SetWindowPosition(w->sdl, r.left, r.top);
            if (r.Width() != w->rect.Width() || r.Height() != w->rect.Height()) {
                SDL_SetWindowSize(w->sdl, std::max(r.Width(), 1), std::max(r.Height(), 1));
                w->needsPresent = true;
            }
            w->rect = r;
            if (top->GetWindowText() != w->title) {
                w->title = top->GetWindowText();
                SDL_SetWindowTitle(w->sdl, w->title.c_str());
            }
        }
        if (top->TreeNeedsPaint() || w->image.Empty()) {
            PaintWindowTree(*top, w->image);
            w->needsPresent = true;
        }
        if (!w->needsPresent || w->image.Empty()) continue;
        SDL_Surface* surface = SDL_GetWindowSurface(w->sdl);
        if (!surface) continue;
        const int width = std::min(surface->w, w->image.Width());
        const int height = std::min(surface->h, w->image.Height());
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ABGR8888, w->image.Row(0), w->image.Width() * 4,
                          surface->format->format, surface->pixels, surface->pitch);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(w->sdl);
        w->needsPresent = false;
        ++presents_;
    }
}

void CSdlDisplay::ProcessEvents()
{
    if (!ctx_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Impl::Window* w = nullptr;
        switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            if (CWnd* active = ctx_->ActiveWindow()) active->SendMessage(kMsgClose);
            break;
        case SDL_WINDOWEVENT:
            w = impl_->FindId(e.window.windowID);
            if (!w) break;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE: w->wnd->SendMessage(kMsgClose); break;
            case SDL_WINDOWEVENT_EXPOSED: w->needsPresent = true; break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                // The user resized it: the framework's window takes the size and lays itself out.
                const Rect& r = w->wnd->GetWindowRect();
                const Rect sized{r.left, r.top, r.left + e.window.data1, r.top + e.window.data2};
                if (sized != r) {
                    w->rect = sized;
                    w->wnd->MoveWindow(sized);
                }
                w->needsPresent = true;
                break;
            }
            case SDL_WINDOWEVENT_MOVED: {
                // A window manager may place the window elsewhere: the framework follows.
                const Rect& r = w->wnd->GetWindowRect();
                const Rect moved{e.window.data1, e.window.data2, e.window.data1 + r.Width(), e.window.data2 + r.Height()};
                if (moved != r) {
                    w->wnd->MoveWindow(moved);
                    w->rect = moved;
                }
                break;
            }
            default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            ctx_->SetModifiers(Modifiers(e.key.keysym.mod));
            const int key = VirtualKey(e.key.keysym.sym);
            if (!key) break;
            if (e.type == SDL_KEYDOWN) {
                ctx_->KeyDown(key);
                // Backspace comes as no text; the edits take it as a character.
                if (key == kKeyBack) ctx_->Char(kKeyBack);
            } else {
                ctx_->KeyUp(key);
            }
            break;
        }
        case SDL_TEXTINPUT:
            for (const char* p = e.text.text; *p; ++p) ctx_->Char(static_cast<unsigned char>(*p));
            break;
        case SDL_MOUSEMOTION: {
            Point screen;
            if (impl_->cursor.Virtual()) {
                w = impl_->FindId(e.motion.windowID);
                const Point real = w ? Point{w->wnd->GetWindowRect().left + e.motion.x, w->wnd->GetWindowRect().top + e.motion.y}
                                     : impl_->cursor.RealPointer();
                // The hidden pointer stays inside its window, away from the edges.
                Rect keepIn{0, 0, ctx_->ScreenSize().cx, ctx_->ScreenSize().cy};
                if (w) {
                    const Rect& r = w->wnd->GetWindowRect();
                    keepIn = {r.left + r.Width() / 8, r.top + r.Height() / 8, r.right - r.Width() / 8, r.bottom - r.Height() / 8};
                }
                impl_->cursor.FollowRealPointer(real, keepIn);
                screen = impl_->cursor.GetPos();
            } else {
                w = impl_->FindId(e.motion.windowID);
                if (!w) break;
                screen = {w->wnd->GetWindowRect().left + e.motion.x, w->wnd->GetWindowRect().top + e.motion.y};
                impl_->cursor.Track(screen);
            }
            // A release outside every window may have been missed: the move tells the truth.
            ctx_->SetMouseButtonsDown(ButtonsOf(e.motion.state));
            ctx_->MouseMove(screen);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) break;
            Point screen;
            if (impl_->cursor.Virtual()) {
                screen = impl_->cursor.GetPos();
            } else {
                w = impl_->FindId(e.button.windowID);
                if (!w) break;
                screen = {w->wnd->GetWindowRect().left + e.button.x, w->wnd->GetWindowRect().top + e.button.y};
                impl_->cursor.Track(screen);
            }
            const bool left = e.button.button == SDL_BUTTON_LEFT;
            Msg msg;
            if (e.type == SDL_MOUSEBUTTONUP) msg = left ? kMsgLButtonUp : kMsgRButtonUp;
            else if (e.button.clicks >= 2 && e.button.clicks % 2 == 0) msg = left ? kMsgLButtonDblClk : kMsgRButtonDblClk;
            else msg = left ? kMsgLButtonDown : kMsgRButtonDown;
            ctx_->SetModifiers(Modifiers(static_cast<Uint16>(SDL_GetModState())));
            ctx_->MouseButton(msg, screen);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches != 0) ctx_->MouseWheel(impl_->cursor.GetPos(), notches);
            break;
        }
        default: break;
        }
        ctx_->DeliverPosted();
        impl_->cursor.SetRelativeWanted(ctx_->RelativeMouseMode());
        // The shape the window under the mouse asks for now (Control or Alt may have changed it).
        impl_->ShowShape(ctx_->CursorShapeAt(impl_->cursor.GetPos()));
    }
}

bool CSdlDisplay::Pump()
{
    if (!ctx_) return false;
    Sync();
    // Sleep until an event comes or the next timed thing falls due (at most a quarter
    // second, so windows made by other means are noticed).
    int timeout = 250;
    if (const auto due = ctx_->NextTimerDue()) {
        // The context's clock stood at Now() when SDL's ticks were lastTicks.
        const Uint64 wallDue = impl_->lastTicks + (*due > ctx_->Now() ? *due - ctx_->Now() : 0);
        const Uint64 now = SDL_GetTicks64();
        timeout = static_cast<int>(std::min<Uint64>(250, wallDue > now ? wallDue - now : 0));
    }
    if (timeout > 0) SDL_WaitEventTimeout(nullptr, timeout);
    ProcessEvents();
    const Uint64 now = SDL_GetTicks64();
    if (now > impl_->lastTicks) {
        ctx_->AdvanceClock(now - impl_->lastTicks);
        impl_->lastTicks = now;
    }
    return !quit_;
}

}  // namespace nimbrel
