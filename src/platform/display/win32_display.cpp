// The Win32 display: windows, presenting, input translation, the cursor and the clipboard.
#include "platform/display/win32_display.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/window.h"
#include "platform/ui/window_paint.h"

namespace nimbrel {

namespace {

constexpr wchar_t kClassName[] = L"NimbrelWindow";

// A mouse message's signed client coordinates (windowsx.h has them as macros, but its other
// macros take the drawing device's names).
int XOf(LPARAM l) { return static_cast<short>(LOWORD(static_cast<DWORD_PTR>(l))); }
int YOf(LPARAM l) { return static_cast<short>(HIWORD(static_cast<DWORD_PTR>(l))); }

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(const wchar_t* text, size_t length)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
    return out;
}

// The framework's key code for a virtual key, 0 for keys it has no use for. The framework's
// codes are the virtual key codes; the keys are those the Linux display passes on too.
int FrameworkKey(WPARAM vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<int>(vk);
    if (vk >= VK_F1 && vk <= VK_F12) return static_cast<int>(vk);
    switch (vk) {
    case VK_BACK: return kKeyBack;
    case VK_TAB: return kKeyTab;
    case VK_RETURN: return kKeyReturn;
    case VK_SHIFT: return kKeyShift;
    case VK_CONTROL: return kKeyControl;
    case VK_MENU: return kKeyAlt;
    case VK_ESCAPE: return kKeyEscape;
    case VK_SPACE: return kKeySpace;
    case VK_END: return kKeyEnd;
    case VK_HOME: return kKeyHome;
    case VK_LEFT: return kKeyLeft;
    case VK_UP: return kKeyUp;
    case VK_RIGHT: return kKeyRight;
    case VK_DOWN: return kKeyDown;
    case VK_INSERT: return 45;
    case VK_DELETE: return kKeyDelete;
    default: return 0;
    }
}

unsigned Modifiers()
{
    unsigned m = 0;
    if (GetKeyState(VK_SHIFT) < 0) m |= kModShift;
    if (GetKeyState(VK_CONTROL) < 0) m |= kModControl;
    if (GetKeyState(VK_MENU) < 0) m |= kModAlt;
    return m;
}

unsigned ButtonsOf(WPARAM keys)
{
    unsigned b = 0;
    if (keys & MK_LBUTTON) b |= kMouseLeft;
    if (keys & MK_RBUTTON) b |= kMouseRight;
    return b;
}

Point RealCursorPos()
{
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

// The context's cursor on Windows. While it is hidden, or while the context asks for relative
// mouse motion, the position is virtual: the real cursor is held at the point where it was
// (each move is reported as a delta and the cursor put back), and the program sets the
// virtual position freely; when both end, the real cursor goes to the last position the
// program set.
class Win32Cursor : public Cursor {
public:
    int Show(bool show) override
    {
        count_ += show ? 1 : -1;
        Apply();
        return count_;
    }
    Point GetPos() const override { return virtual_ ? pos_ : RealCursorPos(); }
    void SetPos(Point screen) override
    {
        pos_ = screen;
        placed_ = true;
        if (!virtual_) SetCursorPos(screen.x, screen.y);
    }

    void SetRelativeWanted(bool wanted)
    {
        wanted_ = wanted;
        Apply();
    }
    bool Virtual() const { return virtual_; }
    // A move of the real cursor while the position is virtual: the delta from the held point
    // moves the virtual position and the real one goes back. False when it did not move.
    bool TakeMove()
    {
        const Point real = RealCursorPos();
        if (real.x == anchor_.x && real.y == anchor_.y) return false;
        pos_.x += real.x - anchor_.x;
        pos_.y += real.y - anchor_.y;
        SetCursorPos(anchor_.x, anchor_.y);
        return true;
    }
    void Track(Point screen)
    {
        pos_ = screen;
        placed_ = false;
    }
    void Release()
    {
        if (virtual_) ShowCursor(TRUE);
        virtual_ = false;
    }

private:
    void Apply()
    {
        const bool on = count_ < 0 || wanted_;
        if (on == virtual_) return;
        if (on) {
            anchor_ = RealCursorPos();
            if (!placed_) pos_ = anchor_;
            ShowCursor(FALSE);
            virtual_ = true;
        } else {
            Release();
            SetCursorPos(pos_.x, pos_.y);
        }
    }

    int count_ = 0;
    bool wanted_ = false;
    bool virtual_ = false;
    bool placed_ = false;  // pos_ was set by the program after the last reported position
    Point pos_;
    Point anchor_;
};

// The system's clipboard, else one in the process. Its window owns what it puts there (an
// owner is needed: with none, EmptyClipboard leaves a clipboard that SetClipboardData refuses).
class Win32Clipboard : public Clipboard {
public:
    void SetOwner(HWND owner) { owner_ = owner; }

    std::string GetText() const override
    {
        std::string out = local_;
        if (IsClipboardFormatAvailable(CF_UNICODETEXT) && OpenClipboard(owner_)) {
            if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                    out = Narrow(text, wcslen(text));
                    GlobalUnlock(data);
                }
            }
            CloseClipboard();
        }
        return out;
    }
    void SetText(std::string_view text) override
    {
        local_.assign(text);
        const std::wstring wide = Wide(local_);
        if (!owner_ || !OpenClipboard(owner_)) return;
        EmptyClipboard();
        if (HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t))) {
            if (auto* p = static_cast<wchar_t*>(GlobalLock(data))) {
                std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, p);
                GlobalUnlock(data);
                if (!SetClipboardData(CF_UNICODETEXT, data)) GlobalFree(data);
            } else {
                GlobalFree(data);
            }
        }
        CloseClipboard();
    }

private:
    std::string local_;
    HWND owner_ = nullptr;
};

DWORD StyleOf(const CWnd& top) { return top.IsPopup() ? WS_POPUP : WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX; }

DWORD ExStyleOf(const CWnd& top)
{
    if (!top.IsPopup()) return 0;
    return WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
}

// The outer rectangle of a window whose client area is `client` (screen pixels).
RECT OuterRect(const Rect& client, DWORD style, DWORD exStyle)
{
    RECT r{client.left, client.top, client.left + std::max(client.Width(), 1), client.top + std::max(client.Height(), 1)};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return r;
}

uint64_t MilliTicks()
{
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? f.QuadPart : 0;
    }();
    if (frequency == 0) return GetTickCount64();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart / frequency * 1000 + now.QuadPart % frequency * 1000 / frequency);
}

}  // namespace

struct CWin32Display::Impl {
    struct Window {
        Impl* owner = nullptr;
        CWnd* wnd = nullptr;
        HWND hwnd = nullptr;
        HWND disabledOwner = nullptr;  // the owner's window while this one is modal for it
        CImage image;
        std::vector<uint32_t> bits;    // the picture as the device wants it: 0x00RRGGBB
        bool needsPresent = true;
        bool hitTestable = true;
        Rect rect;
        std::string title;
    };
    // A message that becomes input, kept until ProcessEvents hands it to the context.
    struct Event {
        HWND hwnd;
        UINT message;
        WPARAM w;
        LPARAM l;
        unsigned modifiers;  // Shift, Control and Alt as they were when the message came
    };

    std::vector<std::unique_ptr<Window>> windows;
    std::deque<Event> events;
    Win32Cursor cursor;
    Win32Clipboard clipboard;
    InputSource* previousInput = nullptr;
    Cursor* previousCursor = nullptr;
    Clipboard* previousClipboard = nullptr;
    HWND hostWindow = nullptr;
    HWND clipboardOwner = nullptr;  // a message-only window
    HINSTANCE instance = nullptr;
    bool classRegistered = false;
    uint64_t lastTicks = 0;
    int shape = kCursorArrow;
    wchar_t highSurrogate = 0;
    int wheelRest = 0;

    Window* Find(const CWnd* w)
    {
        for (auto& win : windows)
            if (win->wnd == w) return win.get();
        return nullptr;
    }
    Window* FindHwnd(HWND h)
    {
        for (auto& win : windows)
            if (win->hwnd == h) return win.get();
        return nullptr;
    }

    HCURSOR ShapeCursor() const
    {
        return LoadCursor(nullptr, shape == kCursorControl ? IDC_SIZEALL : shape == kCursorAlt ? IDC_SIZEWE : IDC_ARROW);
    }

    void Present(Window& w, HDC dc)
    {
        if (w.bits.empty()) return;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w.image.Width();
        info.bmiHeader.biHeight = -w.image.Height();  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w.image.Width()), static_cast<DWORD>(w.image.Height()), 0, 0, 0,
                          static_cast<UINT>(w.image.Height()), w.bits.data(), &info, DIB_RGB_COLORS);
    }

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(Window& win, UINT message, WPARAM w, LPARAM l);
};

LRESULT CALLBACK CWin32Display::Impl::WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    auto* win = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!win) return DefWindowProcW(hwnd, message, w, l);
    return win->owner->Handle(*win, message, w, l);
}

LRESULT CWin32Display::Impl::Handle(Window& win, UINT message, WPARAM w, LPARAM l)
{
    const auto queue = [&] {
        events.push_back({win.hwnd, message, w, l, Modifiers()});
        return 0;
    };
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (HDC dc = BeginPaint(win.hwnd, &ps)) {
            Present(win, dc);
            EndPaint(win.hwnd, &ps);
        }
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_CLOSE: return queue();  // the close box: the framework decides
    case WM_NCHITTEST:
        // A tool tip lets the mouse through to the window beneath it.
        if (!win.hitTestable) return HTTRANSPARENT;
        break;
    case WM_MOUSEACTIVATE:
        if (win.wnd->IsPopup()) return MA_NOACTIVATE;
        break;
    case WM_SETCURSOR:
        if (LOWORD(l) == HTCLIENT) {
            SetCursor(ShapeCursor());
            return TRUE;
        }
        break;
    case WM_MOVE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_KILLFOCUS:
    case WM_CAPTURECHANGED:
        return queue();
    case WM_SYSKEYDOWN:
        queue();
        // Alt+F4 closes the window as the system's menu does; no other system key opens the
        // menu loop, which would swallow the keys that follow.
        if (w == VK_F4) break;
        return 0;
    case WM_SYSKEYUP: queue(); return 0;
    case WM_SYSCHAR: return 0;
    case WM_ACTIVATE:
        // A window under a modal one hands the activation to it.
        if (LOWORD(w) != WA_INACTIVE)
            for (auto& other : windows)
                if (other->disabledOwner == win.hwnd) {
                    SetActiveWindow(other->hwnd);
                    return 0;
                }
        if (LOWORD(w) == WA_INACTIVE) queue();
        break;
    default: break;
    }
    return DefWindowProcW(win.hwnd, message, w, l);
}

CWin32Display::CWin32Display() : impl_(std::make_unique<Impl>()) {}

CWin32Display::~CWin32Display() { Close(); }

bool CWin32Display::Open(CUiContext& ctx, std::string* error)
{
    if (ctx_) return true;
    // The module's own instance, so the class belongs to it (a DLL unloaded and loaded again
    // registers it anew).
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&Impl::WindowProc), &module);
    impl_->instance = module;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Impl::WindowProc;
    wc.hInstance = impl_->instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        if (error) *error = "the display cannot be opened: the window class cannot be registered";
        return false;
    }
    impl_->classRegistered = true;
    impl_->clipboardOwner = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, impl_->instance, nullptr);
    impl_->clipboard.SetOwner(impl_->clipboardOwner);
    ctx_ = &ctx;
    quit_ = false;
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (width > 0 && height > 0) ctx.SetScreenSize({width, height});
    impl_->previousInput = ctx.GetInputSource();
    impl_->previousCursor = &ctx.GetCursor();
    impl_->previousClipboard = &ctx.GetClipboard();
    ctx.SetInputSource(this);
    ctx.SetCursor(&impl_->cursor);
    ctx.SetClipboard(&impl_->clipboard);
    impl_->lastTicks = MilliTicks();
    return true;
}

void CWin32Display::Close()
{
    if (!ctx_) return;
    for (auto& w : impl_->windows) {
        SetWindowLongPtrW(w->hwnd, GWLP_USERDATA, 0);
        if (w->disabledOwner) EnableWindow(w->disabledOwner, TRUE);
        DestroyWindow(w->hwnd);
    }
    impl_->windows.clear();
    impl_->events.clear();
    impl_->clipboard.SetOwner(nullptr);
    if (impl_->clipboardOwner) DestroyWindow(impl_->clipboardOwner);
    impl_->clipboardOwner = nullptr;
    impl_->cursor.Release();
    if (GetCapture()) ReleaseCapture();
    if (ctx_->GetInputSource() == this) ctx_->SetInputSource(impl_->previousInput);
    ctx_->SetCursor(impl_->previousCursor);
    ctx_->SetClipboard(impl_->previousClipboard);
    ctx_ = nullptr;
    if (impl_->classRegistered) UnregisterClassW(kClassName, impl_->instance);
    impl_->classRegistered = false;
}

void CWin32Display::SetOwnerWindow(void* hwnd) { impl_->hostWindow = static_cast<HWND>(hwnd); }

int CWin32Display::SuggestedScale() const
{
    HDC dc = GetDC(nullptr);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
    if (dc) ReleaseDC(nullptr, dc);
    if (dpi <= 0) return 1;
    return std::clamp((dpi + 48) / 96, 1, 4);
}

const CImage* CWin32Display::Picture(const CWnd& window) const
{
    const Impl::Window* w = impl_->Find(&window);
    return w ? &w->image : nullptr;
}

void* CWin32Display::WindowHandle(const CWnd& window) const
{
    const Impl::Window* w = impl_->Find(&window);
    return w ? w->hwnd : nullptr;
}

void CWin32Display::Sync()
{
    if (!ctx_) return;
    impl_->cursor.SetRelativeWanted(ctx_->RelativeMouseMode());
    auto& windows = impl_->windows;
    // Windows that went away or were hidden lose their Win32 window.
    const std::vector<CWnd*>& tops = ctx_->TopLevels();
    for (std::size_t i = 0; i < windows.size();) {
        Impl::Window& w = *windows[i];
        const bool alive = std::find(tops.begin(), tops.end(), w.wnd) != tops.end() && w.wnd->IsShown();
        if (alive) {
            ++i;
            continue;
        }
        const HWND hwnd = w.hwnd;
        const HWND owner = w.disabledOwner;
        windows.erase(windows.begin() + static_cast<long>(i));
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        // The owner is enabled before the dialog goes, so the activation returns to it and
        // not to another program's window.
        if (owner) EnableWindow(owner, TRUE);
        if (GetCapture() == hwnd) ReleaseCapture();
        DestroyWindow(hwnd);
        if (owner) {
            SetActiveWindow(owner);
            SetForegroundWindow(owner);
            SetFocus(owner);
        }
    }
    for (CWnd* top : tops) {
        if (!top->IsShown()) continue;
        Impl::Window* w = impl_->Find(top);
        const Rect& r = top->GetWindowRect();
        const DWORD style = StyleOf(*top), exStyle = ExStyleOf(*top);
        if (!w) {
            // The owner: a modal dialog's owner, a popup's active window, else the host's.
            HWND ownerHwnd = impl_->hostWindow;
            HWND modalOwner = nullptr;
            if (top->IsDialog()) {
                auto* dialog = static_cast<CDialog*>(top);
                CWnd* owner = dialog->GetOwner() ? dialog->GetOwner()->GetTopLevel() : nullptr;
                if (Impl::Window* o = owner ? impl_->Find(owner) : nullptr) {
                    ownerHwnd = o->hwnd;
                    if (dialog->IsModal()) modalOwner = o->hwnd;
                }
            } else if (top->IsPopup()) {
                if (Impl::Window* o = impl_->Find(ctx_->ActiveWindow())) ownerHwnd = o->hwnd;
            }
            const RECT outer = OuterRect(r, style, exStyle);
            auto created = std::make_unique<Impl::Window>();
            created->owner = impl_.get();
            created->wnd = top;
            created->rect = r;
            created->title = top->GetWindowText();
            created->hitTestable = top->IsHitTestable();
            HWND hwnd = CreateWindowExW(exStyle, kClassName, Wide(created->title).c_str(), style, outer.left, outer.top,
                                        outer.right - outer.left, outer.bottom - outer.top, ownerHwnd, nullptr,
                                        impl_->instance, nullptr);
            if (!hwnd) continue;
            created->hwnd = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created.get()));
            windows.push_back(std::move(created));
            w = windows.back().get();
            if (modalOwner) {
                EnableWindow(modalOwner, FALSE);
                w->disabledOwner = modalOwner;
            }
            if (top->IsPopup()) {
                ShowWindow(hwnd, SW_SHOWNOACTIVATE);
            } else {
                ShowWindow(hwnd, SW_SHOW);
                SetForegroundWindow(hwnd);
                SetFocus(hwnd);
            }
        } else {
            if (r != w->rect) {
                const RECT outer = OuterRect(r, style, exStyle);
                SetWindowPos(w->hwnd, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
                if (r.Width() != w->rect.Width() || r.Height() != w->rect.Height()) w->needsPresent = true;
                w->rect = r;
            }
            if (top->GetWindowText() != w->title) {
                w->title = top->GetWindowText();
                SetWindowTextW(w->hwnd, Wide(w->title).c_str());
            }
        }
        if (top->TreeNeedsPaint() || w->image.Empty()) {
            PaintWindowTree(*top, w->image);
            w->needsPresent = true;
        }
        if (!w->needsPresent || w->image.Empty()) continue;
        const std::vector<Colour>& pixels = w->image.Pixels();
        w->bits.resize(pixels.size());
        for (std::size_t k = 0; k < pixels.size(); ++k) {
            const Colour c = pixels[k];
            w->bits[k] = ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
        }
        // Painted through WM_PAINT, at once: a window the system has not shown yet keeps its
        // update region and is painted when it shows.
        InvalidateRect(w->hwnd, nullptr, FALSE);
        UpdateWindow(w->hwnd);
        w->needsPresent = false;
        ++presents_;
    }
}

void CWin32Display::ProcessEvents()
{
    if (!ctx_) return;
    MSG msg;
    for (;;) {
        // One message at a time, its input queued by the window procedure and handed on
        // before the next is taken; each event is taken off the queue before it is handled,
        // so a modal loop it starts can pump again.
        if (impl_->events.empty()) {
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return;
            if (msg.message == WM_QUIT) {
                quit_ = true;
                if (CWnd* active = ctx_->ActiveWindow()) active->SendMessage(kMsgClose);
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        const Impl::Event e = impl_->events.front();
        impl_->events.pop_front();
        Impl::Window* w = impl_->FindHwnd(e.hwnd);
        if (!w) continue;
        const auto screenOf = [&](LPARAM l) {
            const Rect& r = w->wnd->GetWindowRect();
            return Point{r.left + XOf(l), r.top + YOf(l)};
        };
        switch (e.message) {
        case WM_CLOSE: w->wnd->SendMessage(kMsgClose); break;
        case WM_MOVE: {
            // A window manager may place the window elsewhere: the framework follows.
            const Rect& r = w->wnd->GetWindowRect();
            const int x = XOf(e.l), y = YOf(e.l);
            const Rect moved{x, y, x + r.Width(), y + r.Height()};
            if (moved != r && !IsIconic(w->hwnd)) {
                w->wnd->MoveWindow(moved);
                w->rect = moved;
            }
            break;
        }
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP: {
            ctx_->SetModifiers(e.modifiers);
            const int key = FrameworkKey(e.w);
            if (!key) break;
            if (e.message == WM_KEYDOWN || e.message == WM_SYSKEYDOWN) {
                ctx_->KeyDown(key);
                // Backspace is a character for the edits; its WM_CHAR is left out below, as
                // the Linux display gets no text for it either.
                if (key == kKeyBack) ctx_->Char(kKeyBack);
            } else {
                ctx_->KeyUp(key);
            }
            break;
        }
        case WM_CHAR: {
            const auto unit = static_cast<wchar_t>(e.w);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                impl_->highSurrogate = unit;
                break;
            }
            wchar_t text[2] = {unit, 0};
            size_t length = 1;
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                if (!impl_->highSurrogate) break;
                text[0] = impl_->highSurrogate;
                text[1] = unit;
                length = 2;
            }
            impl_->highSurrogate = 0;
            // Control characters (Tab, Enter, Escape, Backspace, Ctrl+letter) are keys, not text.
            if (length == 1 && (unit < 0x20 || unit == 0x7F)) break;
            for (const char byte : Narrow(text, length)) ctx_->Char(static_cast<unsigned char>(byte));
            break;
        }
        case WM_MOUSEMOVE: {
            Point screen;
            if (impl_->cursor.Virtual()) {
                if (!impl_->cursor.TakeMove()) break;
                screen = impl_->cursor.GetPos();
            } else {
                screen = screenOf(e.l);
                impl_->cursor.Track(screen);
            }
            // A release outside every window may have been missed: the move tells the truth.
            ctx_->SetMouseButtonsDown(ButtonsOf(e.w));
            ctx_->MouseMove(screen);
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK: {
            Point screen;
            if (impl_->cursor.Virtual()) {
                screen = impl_->cursor.GetPos();
            } else {
                screen = screenOf(e.l);
                impl_->cursor.Track(screen);
            }
            const bool down = e.message != WM_LBUTTONUP && e.message != WM_RBUTTONUP;
            // The window that saw the press gets every move until the last button is up, also
            // outside it.
            if (down) SetCapture(w->hwnd);
            else if (!(e.w & (MK_LBUTTON | MK_RBUTTON)) && GetCapture() == w->hwnd) ReleaseCapture();
            Msg message = kMsgLButtonDown;
            switch (e.message) {
            case WM_LBUTTONUP: message = kMsgLButtonUp; break;
            case WM_LBUTTONDBLCLK: message = kMsgLButtonDblClk; break;
            case WM_RBUTTONDOWN: message = kMsgRButtonDown; break;
            case WM_RBUTTONUP: message = kMsgRButtonUp; break;
            case WM_RBUTTONDBLCLK: message = kMsgRButtonDblClk; break;
            default: break;
            }
            ctx_->SetModifiers(e.modifiers);
            ctx_->MouseButton(message, screen);
            break;
        }
        case WM_MOUSEWHEEL: {
            // Whole notches; a fine wheel's parts add up.
            impl_->wheelRest += GET_WHEEL_DELTA_WPARAM(e.w);
            const int notches = impl_->wheelRest / WHEEL_DELTA;
            impl_->wheelRest -= notches * WHEEL_DELTA;
            if (notches != 0) ctx_->MouseWheel(impl_->cursor.GetPos(), notches);
            break;
        }
        case WM_KILLFOCUS:
        case WM_ACTIVATE:
            // Keys let go in another window are never seen here.
            ctx_->SetModifiers(0);
            break;
        case WM_CAPTURECHANGED:
            // Another window took the mouse (a system dialog, another program): a drag ends.
            if (e.l != 0 && !impl_->FindHwnd(reinterpret_cast<HWND>(e.l)) && ctx_->GetCapture())
                ctx_->ReleaseCapture();
            break;
        default: break;
        }
        ctx_->DeliverPosted();
        impl_->cursor.SetRelativeWanted(ctx_->RelativeMouseMode());
        // The shape the window under the mouse asks for now (Control or Alt may have changed it).
        const int shape = ctx_->CursorShapeAt(impl_->cursor.GetPos());
        if (shape != impl_->shape) {
            impl_->shape = shape;
            SetCursor(impl_->ShapeCursor());
        }
    }
}

bool CWin32Display::Pump()
{
    if (!ctx_) return false;
    Sync();
    // Wait until a message comes or the next timed thing falls due (at most a quarter second,
    // so windows made by other means are noticed).
    DWORD timeout = 250;
    if (const auto due = ctx_->NextTimerDue()) {
        // The context's clock stood at Now() when the counter read lastTicks.
        const uint64_t wallDue = impl_->lastTicks + (*due > ctx_->Now() ? *due - ctx_->Now() : 0);
        const uint64_t now = MilliTicks();
        timeout = static_cast<DWORD>(std::min<uint64_t>(250, wallDue > now ? wallDue - now : 0));
    }
    if (timeout > 0 && impl_->events.empty()) MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout, QS_ALLINPUT);
    ProcessEvents();
    const uint64_t now = MilliTicks();
    if (now > impl_->lastTicks) {
        ctx_->AdvanceClock(now - impl_->lastTicks);
        impl_->lastTicks = now;
    }
    return !quit_;
}

}  // namespace nimbrel
