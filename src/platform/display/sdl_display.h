// CSdlDisplay: shows the window framework's top-level windows on the desktop through SDL2 and
// feeds it the user's input and the time. One SDL window per shown top-level window (popups
// without a frame); each is painted by the framework into an image of 0xAABBGGRR words and
// presented with SDL_ConvertPixels from ABGR8888. Keys, text input (UTF-8, byte by byte into
// the focused control), mouse buttons and double clicks, moves and the wheel are translated
// into the context's input calls; SDL's ticks drive the context's clock, and the loop sleeps
// until the next timer, caret blink or tool tip falls due.
//
// The cursor of the context becomes SDL's: hiding it during a drag switches SDL's relative mouse
// mode, so moves report unbounded deltas, and showing it again puts it back where the program
// last set it. A modal dialog's window is made modal for its owner's, and when it closes the
// owner is raised and given the input focus again (without a window manager the keys would go
// nowhere). The double-click radius is kept small, so a press a few pixels from the last click
// is a press of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/image.h"
#include "platform/ui/ui_context.h"

namespace nimbrel {

class CWnd;

class CSdlDisplay : public InputSource {
public:
    CSdlDisplay();
    ~CSdlDisplay() override;
    CSdlDisplay(const CSdlDisplay&) = delete;
    CSdlDisplay& operator=(const CSdlDisplay&) = delete;

    // Starts SDL's video (with the named driver, e.g. "offscreen", or SDL's choice) and takes
    // over the context: input source, cursor, clipboard, screen size. False with the reason.
    bool Open(CUiContext& ctx, const char* videoDriver = nullptr, std::string* error = nullptr);
    // Gives the context back its own input source, cursor and clipboard and ends SDL's video.
    void Close();
    bool IsOpen() const { return ctx_ != nullptr; }

    // The dialog scale that suits the display: its DPI over 96, rounded, 1 to 4; 1 when SDL
    // reports none.
    int SuggestedScale() const;

    // One turn of the loop: the windows are brought up to date and painted, then the events
    // that came (waiting for one until the next timed event) are handed to the context and
    // the clock is advanced. False once the application was asked to quit.
    bool Pump() override;
    // Brings the SDL windows in line with the context's top-level windows and presents those
    // that need painting.
    void Sync();
    // Handles every event that is waiting, without waiting.
    void ProcessEvents();
    bool QuitRequested() const { return quit_; }

    // The picture last presented for a top-level window; null when it has no SDL window.
    const CImage* Picture(const CWnd& window) const;
    // The SDL window id of a top-level window, 0 when it has none (for tests pushing events).
    std::uint32_t WindowId(const CWnd& window) const;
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
