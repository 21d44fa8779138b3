// CWin32Display: shows the window framework's top-level windows on Windows through GDI and
// feeds it the user's input and the time, as CSdlDisplay does on the Linux desktop. One Win32
// window per shown top-level window (popups without a frame), its client area the framework
// window's size at the framework window's place; each is painted by the framework into an
// image of 0xAABBGGRR words and shown with SetDIBitsToDevice from a top-down 32-bit copy with
// red and blue swapped. Keys (WM_KEYDOWN and WM_KEYUP, whose virtual key codes are the
// framework's), text (WM_CHAR, UTF-16 made UTF-8, byte by byte into the focused control),
// mouse buttons with the capture while one is down, double clicks (CS_DBLCLKS), moves and the
// wheel are translated into the context's input calls; the performance counter drives the
// context's clock, and the loop waits in MsgWaitForMultipleObjects until the next timer, caret
// blink or tool tip falls due.
//
// The cursor of the context becomes the system's: hiding it during a drag (or the context's
// relative mouse mode) holds the real cursor where it was and reports its moves as deltas of a
// virtual position, and showing it again puts it where the program last set it. A modal
// dialog's window is owned by its owner's, which is disabled while it shows and activated
// again when it closes. Windows without a framework owner are owned by the window given to
// SetOwnerWindow (the host's main window), so they stay above it.
//
// Input arriving while Windows sends a message to a window (during a creation, a move, a
// focus change) is queued and handed to the context in ProcessEvents, never in the middle of
// the display's own bookkeeping; a modal loop run from an input call pumps the display again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/image.h"
#include "platform/ui/ui_context.h"

namespace nimbrel {

class CWnd;

class CWin32Display : public InputSource {
public:
    CWin32Display();
    ~CWin32Display() override;
    CWin32Display(const CWin32Display&) = delete;
    CWin32Display& operator=(const CWin32Display&) = delete;

    // Registers the window class and takes over the context: input source, cursor, clipboard,
    // screen size. False with the reason.
    bool Open(CUiContext& ctx, std::string* error = nullptr);
    // Destroys the windows and gives the context back its own input source, cursor and
    // clipboard.
    void Close();
    bool IsOpen() const { return ctx_ != nullptr; }

    // The window (an HWND) that top-level windows without a framework owner are owned by;
    // null for none. Set it before the windows show.
    void SetOwnerWindow(void* hwnd);

    // The dialog scale that suits the display: its DPI over 96, rounded, 1 to 4.
    int SuggestedScale() const;

    // One turn of the loop: the windows are brought up to date and painted, then the messages
    // that came (waiting for one until the next timed event) are handed to the context and the
    // clock is advanced. False once the application was asked to quit.
    bool Pump() override;
    // Brings the Win32 windows in line with the context's top-level windows and presents those
    // that need painting.
    void Sync();
    // Handles every message that is waiting, without waiting.
    void ProcessEvents();
    bool QuitRequested() const { return quit_; }

    // The picture last presented for a top-level window; null when it has no Win32 window.
    const CImage* Picture(const CWnd& window) const;
    // The HWND of a top-level window, null when it has none.
    void* WindowHandle(const CWnd& window) const;
    // Total presents so far.
    std::uint64_t PresentCount() const { return presents_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    CUiContext* ctx_ = nullptr;
    bool quit_ = false;
    std::uint64_t presents_ = 0;
};

}  // namespace nimbrel
