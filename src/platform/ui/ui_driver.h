// CUiDriver: plays the user for tests. It feeds keys, characters, mouse moves and clicks and
// clock ticks into a CUiContext as a person at the screen would produce them, moving the
// context's cursor with the mouse. It also feeds modal loops: steps queued with Then() run one
// per idle turn of the innermost modal loop, and a loop that runs out of steps ends with
// kModalFailed. Controls can be named by object or by id; an id is looked up in the active
// window (its own controls first, then those of its child dialogs).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/ui_context.h"

namespace nimbrel {

class CWnd;
class CListBox;
class CComboBox;

class CUiDriver : public InputSource {
public:
    // Installs itself as the context's input source.
    explicit CUiDriver(CUiContext& ctx);
    ~CUiDriver() override;
    CUiDriver(const CUiDriver&) = delete;
    CUiDriver& operator=(const CUiDriver&) = delete;

    CUiContext& Context() { return ctx_; }
    CWnd* Find(int id) const;

    // ---- keyboard ----
    // Moves the focus as by keyboard navigation (an edit selects its text).
    bool Focus(CWnd& control);
    bool Focus(int id);
    void Type(std::string_view text);  // characters into the focused control
    // Focuses the control, selects its whole text, deletes it and types: the field then holds
    // `text`.
    bool TypeInto(CWnd& control, std::string_view text);
    bool TypeInto(int id, std::string_view text);
    void PressKey(int key);            // down and up
    // A key pressed, or let go, as a display reports it: a Shift, Control or Alt key's
    // modifier first, then the key.
    void KeyDown(int key);
    void KeyUp(int key);
    void Tab() { PressKey(kKeyTab); }
    void ShiftTab();
    void PressEnter() { PressKey(kKeyReturn); }
    void PressEscape() { PressKey(kKeyEscape); }
    void PressSpace() { PressKey(kKeySpace); }

    // ---- mouse (points in the control's client coordinates) ----
    void Click(CWnd& control);          // left button down and up at the centre
    bool Click(int id);
    void DoubleClick(CWnd& control);    // down, up, double click, up, as the platform reports it
    void RightClick(CWnd& control);
    void MouseDown(CWnd& control, Point p, bool right = false);
    void MouseUp(CWnd& control, Point p, bool right = false);
    void MouseDoubleClick(CWnd& control, Point p, bool right = false);
    void MoveMouseTo(CWnd& control, Point p);
    // Moves the mouse relative to where the cursor is now (after any move by the program).
    void MoveMouseBy(int dx, int dy);
    Point CursorPos() const { return ctx_.GetCursor().GetPos(); }

    // ---- lists ----
    // Clicks an entry (scrolling it into view first): selects it, or toggles it in a
    // multiple-selection list.
    bool ClickListItem(CListBox& list, int index);
    bool DoubleClickListItem(CListBox& list, int index);
    bool SelectComboItem(CComboBox& combo, int index);
    bool SelectComboItem(CComboBox& combo, std::string_view text);

    // ---- other ----
    void AdvanceClock(std::uint64_t ms) { ctx_.AdvanceClock(ms); }
    void CloseWindow(CWnd& window);  // the close box
    // The tip shown when the mouse rests on the control, empty when there is none.
    std::string ToolTip(const CWnd& control) const;

    // ---- modal loops ----
    void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }
    std::size_t PendingSteps() const { return steps_.size(); }
    bool Pump() override;

private:
    void Button(CWnd& control, Point p, Msg msg);

    CUiContext& ctx_;
    InputSource* previous_;
    std::deque<std::function<void()>> steps_;
};

}  // namespace nimbrel
