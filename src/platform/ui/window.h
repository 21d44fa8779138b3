// CWnd: the base of every window of the framework. A window has an id, a text, a style, enabled
// and visible state, a rectangle in pixels (in its parent's client coordinates; screen
// coordinates for a top-level window) and in dialog units, a parent and children, and receives
// numbered messages through WindowProc, which hands the framework's messages to virtual
// handlers. The C++ object may outlive its window: a control object that took over a template
// control keeps its state when the dialog's window is destroyed and can take over the control of
// the next window.
//
// Painting: a window draws itself in OnPaint, in its own client coordinates, through a device
// context whose origin and clip the framework set (PaintWindowTree); Invalidate marks it for
// the next paint. Windows that paint nothing let their parent's picture show through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/messages.h"
#include "platform/ui/prompts.h"
#include "platform/ui/ui_types.h"

namespace nimbrel {

class CUiContext;
class CDeviceContext;

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // ---- window lifetime ----
    // True between creation (or take-over of a template control) and destruction.
    bool IsWindow() const { return ctx_ != nullptr; }
    // Makes this a top-level window of `ctx` at `screenRect`.
    bool CreateTopLevel(CUiContext& ctx, const Rect& screenRect);
    // Makes this a child of `parent` at `rect` (pixels in the parent's client area). The parent
    // refers to it but does not own it.
    bool CreateChild(CWnd& parent, const Rect& rect, int id);
    // Takes over the child control `id` of `parent`: this object gets its id, text, style,
    // rectangles, state and place in the tab order, and the template control is deleted.
    bool SubclassDlgItem(int id, CWnd& parent);
    // Destroys the window and its children's windows; owned children are deleted, others keep
    // their objects. Focus, capture, timers and queued messages of the windows are dropped.
    void DestroyWindow();

    // ---- identity and state ----
    int GetDlgCtrlID() const { return id_; }
    void SetDlgCtrlID(int id) { id_ = id; }
    const std::string& GetWindowText() const { return text_; }
    void SetWindowText(std::string_view text);
    std::uint32_t GetStyle() const { return style_; }
    bool HasStyle(std::uint32_t style) const { return (style_ & style) == style; }
    void ModifyStyle(std::uint32_t remove, std::uint32_t add) { style_ = (style_ & ~remove) | add; }
    bool IsWindowEnabled() const { return enabled_; }
    // Own enabled state and every ancestor's: only then does the window take input.
    bool IsEnabledInTree() const;
    // Disabling or hiding a window that holds the focus takes the focus away (with the focus-loss
    // notification) and ends its mouse capture.
    void EnableWindow(bool enable);
    bool IsShown() const { return shown_; }
    bool IsWindowVisible() const;  // own flag and every ancestor's
    void ShowWindow(bool show);

    // ---- tree ----
    CWnd* GetParent() const { return parent_; }
    const std::vector<CWnd*>& GetChildren() const { return children_; }
    CWnd* GetDlgItem(int id) const;        // direct child with that id
    CWnd* FindDescendant(int id) const;    // depth-first, children before grandchildren
    CWnd* GetTopLevel();
    bool IsSelfOrDescendantOf(const CWnd* ancestor) const;
    // The controls of this window's group among its siblings: from the nearest sibling at or
    // before it with kStyleGroup (or the first sibling) up to the next one with kStyleGroup.
    std::vector<CWnd*> GetGroup() const;

    // ---- geometry ----
    const Rect& GetWindowRect() const { return rect_; }
    const Rect& GetDluRect() const { return dluRect_; }
    Rect GetClientRect() const { return {0, 0, rect_.Width(), rect_.Height()}; }
    void MoveWindow(const Rect& pixels);   // the dialog-unit rectangle follows, rounded
    void MoveWindowDlu(const Rect& dlu);   // the pixel rectangle follows, at the context's scale
    void MoveWindowDlu(const Rect& dlu, int scale);
    // The context's dialog scale, 1 without a context.
    int DialogScale() const;
    Point ClientToScreen(Point p) const;
    Point ScreenToClient(Point p) const;
    Rect ClientToScreen(const Rect& r) const;

    // ---- messages ----
    // Synchronous: handled before the call returns.
    LResult SendMessage(Msg msg, WParam w = 0, LParam l = 0) { return WindowProc(msg, w, l); }
    // Queued in the context: handled after the current event. False when this is no window.
    bool PostMessage(Msg msg, WParam w = 0, LParam l = 0);
    virtual LResult WindowProc(Msg msg, WParam w, LParam l);

    // ---- focus, capture, timers ----
    bool SetFocus();
    bool HasFocus() const;
    void SetCapture();
    void ReleaseCapture();
    bool HasCapture() const;
    // Starts (or restarts) timer `id` with a period in milliseconds of the context's clock.
    bool SetTimer(unsigned id, unsigned periodMs);
    bool KillTimer(unsigned id);

    // ---- painting ----
    // Marks the window for the next paint.
    void Invalidate();
    int RedrawCount() const { return redraws_; }
    bool NeedsPaint() const { return dirty_; }
    // True when this window or a visible descendant needs painting.
    bool TreeNeedsPaint() const;
    void ValidateTree();
    // Draws the window in client coordinates; the framework has set the origin and the clip.
    virtual void OnPaint(CDeviceContext&) {}

    // ---- services ----
    CUiContext* GetContext() const { return ctx_; }
    // A message box through the context's prompts; an empty caption is the application title.
    // Without a window nothing is shown and the declining answer is returned.
    int MessageBox(std::string_view text, std::string_view caption = {},
                   MessageButtons buttons = MessageButtons::kOk);
    int TextWidth(std::string_view text) const;

    // ---- hooks used by the framework ----
    virtual bool IsTabStop() const { return false; }
    // False for windows that mouse hits pass through (statics, group boxes).
    virtual bool IsHitTestable() const { return true; }
    // The mouse cursor shape over the window (kCursorArrow and the others of ui_types.h).
    virtual int CursorShape() const { return kCursorArrow; }
    virtual bool IsDialog() const { return false; }
    // Enter on the focused window clicks it (push buttons).
    virtual bool IsPushButtonLike() const { return false; }
    // The window handles this key itself instead of the dialog (Tab, Enter, Escape).
    virtual bool WantsKey(int) const { return false; }
    // The focus arrived by keyboard navigation (edits select their text).
    virtual void OnTabbedInto() {}
    // A top-level window without a frame that never takes the focus (drop-down lists, tips).
    virtual bool IsPopup() const { return false; }
    // A top-level window the user may make larger than it was made (never smaller).
    virtual bool IsResizable() const { return false; }
    // The window shows a blinking caret while it has the focus.
    virtual bool UsesCaret() const { return false; }
    // The tip shown when the mouse rests on the window: by default the one its dialog holds
    // for its id.
    virtual std::string ToolTipText() const;

protected:
    // Handlers of the framework's messages. The focus handlers of controls tell the parent
    // with kNotifySetFocus and kNotifyKillFocus.
    virtual void OnSetFocus(CWnd* previous);
    virtual void OnKillFocus(CWnd* next);
    virtual void OnKeyDown(int) {}
    virtual void OnKeyUp(int) {}
    virtual void OnChar(int) {}
    virtual void OnMouseMove(unsigned, Point) {}
    virtual void OnLButtonDown(unsigned, Point) {}
    virtual void OnLButtonUp(unsigned, Point) {}
    virtual void OnLButtonDblClk(unsigned, Point) {}
    virtual void OnRButtonDown(unsigned, Point) {}
    virtual void OnRButtonUp(unsigned, Point) {}
    virtual void OnRButtonDblClk(unsigned, Point) {}
    // The mouse wheel turned over the window; false passes it to the parent.
    virtual bool OnMouseWheel(int, Point) { return false; }
    virtual void OnCaptureChanged(CWnd*) {}
    virtual void OnTimer(unsigned) {}
    // kMsgCommand from a child control; true when handled.
    virtual bool OnCommand(int, int) { return false; }
    virtual void OnClose() {}
    virtual void OnClick() {}
    virtual void OnDestroy() {}
    // The window's size changed (MoveWindow to another width or height).
    virtual void OnSize() {}
    // The object has just become a window (created or took over a template control).
    virtual void OnAttached() {}
    // The window text was set by the program.
    virtual void OnTextSet() {}

    // Sends kMsgCommand(id, code) to the parent.
    void NotifyParent(int code);

    // Adds an owned child (template controls); returns it.
    static CWnd* AdoptChild(CWnd& parent, std::unique_ptr<CWnd> child);

private:
    friend class CUiContext;

    CUiContext* ctx_ = nullptr;
    CWnd* parent_ = nullptr;
    std::vector<CWnd*> children_;
    std::vector<std::unique_ptr<CWnd>> owned_;
    int id_ = 0;
    std::string text_;
    std::uint32_t style_ = 0;
    bool enabled_ = true;
    bool shown_ = true;
    Rect rect_;
    Rect dluRect_;
    int redraws_ = 0;
    bool dirty_ = true;
};

// Appends the tab stops under `root` in tab order: children in creation order, child dialogs
// entered, hidden or disabled windows skipped with their children.
void CollectTabStops(const CWnd& root, std::vector<CWnd*>& out);

}  // namespace nimbrel
