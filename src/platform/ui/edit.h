// CEdit: a single-line edit control. It keeps its text and a selection from an anchor to the
// caret; typed characters replace the selection, Backspace and Delete remove text, Left, Right,
// Home and End move the caret (with Shift they extend the selection), Ctrl+C, Ctrl+X and Ctrl+V
// (and Ctrl+Insert, Shift+Delete, Shift+Insert) copy, cut and paste through the context's
// clipboard, Ctrl+A selects everything. The text is laid out by the font's widths: a click puts
// the caret at the nearest character boundary, Shift+click and dragging select, a double click
// selects the whole text, and the view scrolls to keep the caret in sight. The text is UTF-8;
// the caret never stops inside a character.
//
// User edits tell the parent with kNotifyChange; the focus changes with kNotifySetFocus and
// kNotifyKillFocus. Reached by Tab it selects its whole text; a click that gives it the focus
// keeps a selection its focus handler made.
#pragma once

#include <string_view>

#include "platform/ui/window.h"

namespace nimbrel {

class CEdit : public CWnd {
public:
    // Selection in bytes; an end of -1 means the end of the text. The caret goes to the end.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    int GetCaret() const { return caret_; }
    // Replaces the selection by `text` and puts the caret after it.
    void ReplaceSel(std::string_view text);
    bool IsReadOnly() const { return HasStyle(kStyleReadOnly); }
    void SetReadOnly(bool readOnly) { ModifyStyle(kStyleReadOnly, readOnly ? std::uint32_t{kStyleReadOnly} : 0u); }

    // Layout: the client x of the boundary before byte `index`, and the boundary nearest to a
    // client point.
    int PosToX(int index) const;
    int CharFromPoint(Point p) const;
    // The rectangle the text is drawn in (inside the frame).
    Rect TextRect() const;
    int ScrollOffset() const { return scroll_; }

    bool IsTabStop() const override { return true; }
    void OnTabbedInto() override { SetSel(0, -1); }
    bool UsesCaret() const override { return true; }
    void OnPaint(CDeviceContext& dc) override;

protected:
    void OnChar(int ch) override;
    void OnKeyDown(int key) override;
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonDblClk(unsigned flags, Point p) override;
    void OnLButtonUp(unsigned flags, Point p) override;
    void OnMouseMove(unsigned flags, Point p) override;
    void OnCaptureChanged(CWnd*) override { selecting_ = false; }
    void OnTextSet() override;

private:
    int Length() const { return static_cast<int>(GetWindowText().size()); }
    int PrevBoundary(int index) const;
    int NextBoundary(int index) const;
    // Moves the caret; with `extend` the anchor stays, else the selection collapses there.
    void MoveCaret(int index, bool extend);
    void EnsureCaretVisible();
    void Copy() const;
    bool DeleteSelection();  // true when text was removed
    void Paste();

    int anchor_ = 0;
    int caret_ = 0;
    int scroll_ = 0;
    bool selecting_ = false;
};

}  // namespace nimbrel
