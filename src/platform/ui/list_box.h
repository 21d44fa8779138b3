// CListBox: a list of text entries with item data, sorted (kStyleSorted) or in insertion order,
// with a single selection or, with kStyleMultipleSel, any number of selected entries where each
// click toggles one. The caret is the entry that has the keyboard focus inside the list. Rows
// are kLineHeight pixels high, starting at the top index. The horizontal extent is the scrolling
// width the owner asks for. User changes tell the parent with kNotifySelChange, double clicks
// with kNotifyDoubleClicked; changes made by the program tell nobody.
//
// Inside its sunken frame a vertical scroll bar appears when the rows do not all fit and a
// horizontal one when the extent is wider than the list; their arrows scroll by a row (or a
// few pixels), the track by a page, the thumb follows the mouse, and the wheel scrolls three
// rows a notch. Rows are the context's line height (kLineHeight times the dialog scale).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window.h"

namespace nimbrel {

// Returned by list and combo box operations that fail or find nothing.
constexpr int kListError = -1;

class CListBox : public CWnd {
public:
    int GetCount() const { return static_cast<int>(items_.size()); }
    // Adds at the sorted place (case-insensitive, after equal entries) or at the end.
    int AddString(std::string_view text);
    // Inserts at `index` (-1: the end) without sorting.
    int InsertString(int index, std::string_view text);
    // Returns the number of entries left, or kListError.
    int DeleteString(int index);
    void ResetContent();
    std::string GetText(int index) const;  // empty for a bad index
    bool SetItemData(int index, std::uintptr_t data);
    std::uintptr_t GetItemData(int index) const;  // 0 for a bad index
    bool SetItemDataPtr(int index, void* p) { return SetItemData(index, reinterpret_cast<std::uintptr_t>(p)); }
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    // Case-insensitive search, starting after `startAfter` (-1: from the top) and wrapping.
    int FindString(int startAfter, std::string_view prefix) const;
    int FindStringExact(int startAfter, std::string_view text) const;

    bool IsMultipleSelection() const { return HasStyle(kStyleMultipleSel); }
    // Single selection: the selected entry or kListError; -1 clears.
    int GetCurSel() const;
    bool SetCurSel(int index);
    // Selection of one entry (or of all with index -1); in a single-selection list this selects
    // or clears the one selection.
    bool SetSel(int index, bool select);
    bool GetSel(int index) const;
    int GetSelCount() const;
    std::vector<int> GetSelItems() const;
    int GetCaretIndex() const { return caret_; }
    bool SetCaretIndex(int index);
    int GetTopIndex() const { return top_; }
    void SetTopIndex(int index);
    // Scrolls so that the entry is among the visible rows.
    void EnsureVisible(int index);
    int GetItemHeight() const;
    // Rows that fit in the list area.
    int VisibleRows() const;
    // The area inside the frame left of and above the scroll bars, and the bars' rectangles
    // (empty when not shown).
    Rect ListArea() const;
    Rect VerticalBar() const;
    Rect HorizontalBar() const;
    int GetHorizontalScroll() const { return hscroll_; }
    void SetHorizontalScroll(int pixels);
    // The row under a client point, or kListError.
    int ItemFromPoint(Point p) const;
    // The client rectangle of an entry's row (it may lie outside the visible area).
    Rect GetItemRect(int index) const;
    void SetHorizontalExtent(int pixels);
    int GetHorizontalExtent() const { return extent_; }

    bool IsTabStop() const override { return true; }
    void OnPaint(CDeviceContext& dc) override;

protected:
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonDblClk(unsigned flags, Point p) override;
    void OnLButtonUp(unsigned flags, Point p) override;
    void OnMouseMove(unsigned flags, Point p) override;
    void OnCaptureChanged(CWnd*) override;
    bool OnMouseWheel(int notches, Point p) override;
    void OnKeyDown(int key) override;

private:
    struct Item {
        std::string text;
        std::uintptr_t data = 0;
        bool selected = false;
    };
    bool Valid(int index) const { return index >= 0 && index < GetCount(); }
    struct Layout {
        Rect area, vbar, hbar;
    };
    Layout ComputeLayout() const;
    // A press on a scroll bar; true when it was on one.
    bool PressScrollBar(Point p);
    // The user picked an entry (click or keys): caret, selection, notification.
    void UserPick(int index, bool toggle);

    std::vector<Item> items_;
    int caret_ = 0;
    int top_ = 0;
    int extent_ = 0;
    int hscroll_ = 0;
    // Scroll bar drag: 0 none, 1 vertical thumb, 2 horizontal thumb; where it began.
    int dragBar_ = 0;
    int dragStart_ = 0;
    int dragStartValue_ = 0;
    int pressedPart_ = 0;  // 1/2 vertical arrows, 3/4 horizontal arrows, while held
};

// Case-insensitive order of list entries (ASCII letters fold), shared with the combo box.
int CompareListText(std::string_view a, std::string_view b);
bool ListTextStartsWith(std::string_view text, std::string_view prefix);

// Where a sorted list inserts `text`: behind every entry that does not sort after it, so
// equal texts keep their order of addition. Items need a `text` member.
template <typename Items>
int SortedInsertIndex(const Items& items, std::string_view text)
{
    const auto it = std::upper_bound(items.begin(), items.end(), text, [](std::string_view t, const auto& item) {
        return CompareListText(t, item.text) < 0;
    });
    return static_cast<int>(it - items.begin());
}

}  // namespace nimbrel
