// CListBox: entries, selection, caret and the user's clicks and keys.
#include "platform/ui/list_box.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/classic_look.h"
#include "platform/ui/ui_context.h"

namespace nimbrel {

int CompareListText(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool ListTextStartsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && CompareListText(text.substr(0, prefix.size()), prefix) == 0;
}

namespace {

template <typename Match>
int FindFrom(int count, int startAfter, Match match)
{
    if (count == 0) return kListError;
    const int first = (startAfter < 0 || startAfter >= count) ? 0 : startAfter + 1;
    for (int k = 0; k < count; ++k) {
        const int i = (first + k) % count;
        if (match(i)) return i;
    }
    return kListError;
}

}  // namespace

int CListBox::AddString(std::string_view text)
{
    int index = GetCount();
    if (HasStyle(kStyleSorted)) index = SortedInsertIndex(items_, text);
    return InsertString(index, text);
}

int CListBox::InsertString(int index, std::string_view text)
{
    if (index < 0 || index > GetCount()) index = GetCount();
    items_.insert(items_.begin() + index, Item{std::string(text), 0, false});
    if (caret_ >= index && GetCount() > 1) ++caret_;
    Invalidate();
    return index;
}

int CListBox::DeleteString(int index)
{
    if (!Valid(index)) return kListError;
    items_.erase(items_.begin() + index);
    if (caret_ > index) --caret_;
    caret_ = std::clamp(caret_, 0, std::max(GetCount() - 1, 0));
    top_ = std::clamp(top_, 0, std::max(GetCount() - 1, 0));
    Invalidate();
    return GetCount();
}

void CListBox::ResetContent()
{
    items_.clear();
    caret_ = top_ = 0;
    Invalidate();
}

std::string CListBox::GetText(int index) const { return Valid(index) ? items_[index].text : std::string(); }

bool CListBox::SetItemData(int index, std::uintptr_t data)
{
    if (!Valid(index)) return false;
    items_[index].data = data;
    return true;
}

std::uintptr_t CListBox::GetItemData(int index) const { return Valid(index) ? items_[index].data : 0; }

int CListBox::FindString(int startAfter, std::string_view prefix) const
{
    return FindFrom(GetCount(), startAfter, [&](int i) { return ListTextStartsWith(items_[i].text, prefix); });
}

int CListBox::FindStringExact(int startAfter, std::string_view text) const
{
    return FindFrom(GetCount(), startAfter, [&](int i) { return CompareListText(items_[i].text, text) == 0; });
}

int CListBox::GetCurSel() const
{
    if (IsMultipleSelection()) return Valid(caret_) && items_[caret_].selected ? caret_ : kListError;
    for (int i = 0; i < GetCount(); ++i)
        if (items_[i].selected) return i;
    return kListError;
}

bool CListBox::SetCurSel(int index)
{
    if (index != -1 && !Valid(index)) return false;
    for (Item& i : items_) i.selected = false;
    if (index >= 0) {
        items_[index].selected = true;
        caret_ = index;
    }
    Invalidate();
    return true;
}

bool CListBox::SetSel(int index, bool select)
{
    if (!IsMultipleSelection()) {
        if (index == -1 && select) return false;
        return SetCurSel(select ? index : -1);
    }
    if (index == -1) {
        for (Item& i : items_) i.selected = select;
    } else {
        if (!Valid(index)) return false;
        items_[index].selected = select;
    }
    Invalidate();
    return true;
}

bool CListBox::GetSel(int index) const { return Valid(index) && items_[index].selected; }

int CListBox::GetSelCount() const
{
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; }));
}

std::vector<int> CListBox::GetSelItems() const
{
    std::vector<int> out;
    for (int i = 0; i < GetCount(); ++i)
        if (items_[i].selected) out.push_back(i);
    return out;
}

bool CListBox::SetCaretIndex(int index)
{
    if (!Valid(index)) return false;
    caret_ = index;
    Invalidate();
    return true;
}

void CListBox::SetTopIndex(int index)
{
    top_ = std::clamp(index, 0, std::max(GetCount() - 1, 0));
    Invalidate();
}

bool CListBox::PressScrollBar(Point p)
{
    const Layout l = ComputeLayout();
    const int rows = std::max(l.area.Height() / GetItemHeight(), 1);
    const int lastTop = std::max(GetCount() - rows, 0);
    if (l.vbar.Contains(p)) {
        const classic::ScrollGeometry g = classic::ScrollBarGeometry(l.vbar, true, top_, rows, GetCount());
        if (g.lessArrow.Contains(p)) { SetTopIndex(std::max(top_ - 1, 0)); pressedPart_ = 1; }
        else if (g.moreArrow.Contains(p)) { SetTopIndex(std::min(top_ + 1, lastTop)); pressedPart_ = 2; }
        else if (g.thumb.Contains(p)) { dragBar_ = 1; dragStart_ = p.y; dragStartValue_ = top_; }
        else if (p.y < g.thumb.top) SetTopIndex(std::max(top_ - rows, 0));
        else SetTopIndex(std::min(top_ + rows, lastTop));
        SetCapture();
        return true;
    }
    if (l.hbar.Contains(p)) {
        const int page = l.area.Width();
        const int step = 8 * DialogScale();
        const classic::ScrollGeometry g = classic::ScrollBarGeometry(l.hbar, false, hscroll_, page, extent_);
        if (g.lessArrow.Contains(p)) { SetHorizontalScroll(hscroll_ - step); pressedPart_ = 3; }
        else if (g.moreArrow.Contains(p)) { SetHorizontalScroll(hscroll_ + step); pressedPart_ = 4; }
        else if (g.thumb.Contains(p)) { dragBar_ = 2; dragStart_ = p.x; dragStartValue_ = hscroll_; }
        else if (p.x < g.thumb.left) SetHorizontalScroll(hscroll_ - page);
        else SetHorizontalScroll(hscroll_ + page);
        SetCapture();
        return true;
    }
    return false;
}

void CListBox::OnLButtonUp(unsigned, Point)
{
    if (!dragBar_ && !pressedPart_) return;
    dragBar_ = 0;
    pressedPart_ = 0;
    Invalidate();
    ReleaseCapture();
}

void CListBox::OnCaptureChanged(CWnd*)
{
    dragBar_ = 0;
    pressedPart_ = 0;
}

void CListBox::OnMouseMove(unsigned, Point p)
{
    if (!dragBar_) return;
    const Layout l = ComputeLayout();
    if (dragBar_ == 1) {
        const int rows = std::max(l.area.Height() / GetItemHeight(), 1);
        const classic::ScrollGeometry g = classic::ScrollBarGeometry(l.vbar, true, top_, rows, GetCount());
        const int free = g.track.Height() - g.thumb.Height();
        const int span = std::max(GetCount() - rows, 0);
        if (free > 0) SetTopIndex(std::clamp(dragStartValue_ + (p.y - dragStart_) * span / free, 0, span));
    } else {
        const int page = l.area.Width();
        const classic::ScrollGeometry g = classic::ScrollBarGeometry(l.hbar, false, hscroll_, page, extent_);
        const int free = g.track.Width() - g.thumb.Width();
        if (free > 0) SetHorizontalScroll(dragStartValue_ + (p.x - dragStart_) * std::max(extent_ - page, 0) / free);
    }
}

bool CListBox::OnMouseWheel(int notches, Point)
{
    const int lastTop = std::max(GetCount() - VisibleRows(), 0);
    SetTopIndex(std::clamp(top_ - 3 * notches, 0, lastTop));
    return true;
}

void CListBox::OnPaint(CDeviceContext& dc)
{
    const Rect r = GetClientRect();
    const bool enabled = IsWindowEnabled();  // a disabled owner does not grey its controls
    const Layout l = ComputeLayout();
    dc.FillRect(r.Deflate(2, 2), CBrush(enabled ? classic::kWindow : classic::kFace));
    classic::DrawSunken(dc, r);
    const int h = GetItemHeight();
    const int rows = std::max(l.area.Height() / h, 1);
    {
        const Rect old = dc.IntersectClipRect(l.area);
        for (int i = top_; i < GetCount() && i <= top_ + rows; ++i) {
            const Rect row = GetItemRect(i);
            const bool selected = items_[static_cast<std::size_t>(i)].selected;
            if (selected) dc.FillRect(row, CBrush(enabled ? classic::kSelection : classic::kShadow));
            const Rect text{row.left + 2 * DialogScale() - hscroll_, row.top, row.right + extent_, row.bottom};
            classic::DrawText(dc, text, items_[static_cast<std::size_t>(i)].text, classic::kTextVCenter,
                              enabled || selected, selected ? classic::kSelectionText : classic::kText);
            if (HasFocus() && i == caret_) classic::DrawFocusRect(dc, row);
        }
        dc.SetClipRect(old);
    }
    if (!l.vbar.IsEmpty())
        classic::DrawScrollBar(dc, l.vbar, true, top_, rows, GetCount(), enabled, pressedPart_ <= 2 ? pressedPart_ : 0);
    if (!l.hbar.IsEmpty())
        classic::DrawScrollBar(dc, l.hbar, false, hscroll_, l.area.Width(), extent_, enabled,
                               pressedPart_ > 2 ? pressedPart_ - 2 : 0);
    if (!l.vbar.IsEmpty() && !l.hbar.IsEmpty())
        dc.FillRect({l.vbar.left, l.hbar.top, l.vbar.right, l.hbar.bottom}, CBrush(classic::kFace));
}

int CListBox::GetItemHeight() const { return GetContext() ? GetContext()->LineHeight() : kLineHeight; }

CListBox::Layout CListBox::ComputeLayout() const
{
    const Rect inner = GetClientRect().Deflate(2, 2);
    const int bar = classic::kScrollBarWidth * DialogScale();
    const int rowHeight = GetItemHeight();
    Layout l;
    l.area = inner;
    bool needV = false, needH = false;
    // Each bar takes room from the other's direction, so decide twice.
    for (int pass = 0; pass < 2; ++pass) {
        const int height = inner.Height() - (needH ? bar : 0);
        const int width = inner.Width() - (needV ? bar : 0);
        needV = GetCount() > std::max(height / rowHeight, 1);
        needH = extent_ > width;
    }
    if (needV) {
        l.area.right = std::max(l.area.left, inner.right - bar);
        l.vbar = {l.area.right, inner.top, inner.right, inner.bottom - (needH ? bar : 0)};
    }
    if (needH) {
        l.area.bottom = std::max(l.area.top, inner.bottom - bar);
        l.hbar = {inner.left, l.area.bottom, l.area.right, inner.bottom};
    }
    return l;
}

Rect CListBox::ListArea() const { return ComputeLayout().area; }
Rect CListBox::VerticalBar() const { return ComputeLayout().vbar; }
Rect CListBox::HorizontalBar() const { return ComputeLayout().hbar; }

int CListBox::VisibleRows() const { return std::max(ListArea().Height() / GetItemHeight(), 1); }

void CListBox::SetHorizontalExtent(int pixels)
{
    extent_ = std::max(pixels, 0);
    SetHorizontalScroll(hscroll_);
}

void CListBox::SetHorizontalScroll(int pixels)
{
    hscroll_ = std::clamp(pixels, 0, std::max(0, extent_ - ListArea().Width()));
    Invalidate();
}

void CListBox::EnsureVisible(int index)
{
    if (!Valid(index)) return;
    if (index < top_) SetTopIndex(index);
    else if (index >= top_ + VisibleRows()) SetTopIndex(index - VisibleRows() + 1);
}

int CListBox::ItemFromPoint(Point p) const
{
    const Rect area = ListArea();
    if (!area.Contains(p)) return kListError;
    const int index = top_ + (p.y - area.top) / GetItemHeight();
    return Valid(index) ? index : kListError;
}

Rect CListBox::GetItemRect(int index) const
{
    const Rect area = ListArea();
    const int h = GetItemHeight();
    const int y = area.top + (index - top_) * h;
    return {area.left, y, area.right, y + h};
}

void CListBox::UserPick(int index, bool toggle)
{
    caret_ = index;
    if (IsMultipleSelection()) {
        if (toggle) items_[index].selected = !items_[index].selected;
    } else {
        SetCurSel(index);
    }
    EnsureVisible(index);
    Invalidate();
    NotifyParent(kNotifySelChange);
}

void CListBox::OnLButtonDown(unsigned, Point p)
{
    SetFocus();
    if (PressScrollBar(p)) return;
    const int index = ItemFromPoint(p);
    if (index != kListError) UserPick(index, true);
}

void CListBox::OnLButtonDblClk(unsigned, Point p)
{
    if (PressScrollBar(p)) return;
    // The first click of the pair already picked the entry; the second only reports.
    if (ItemFromPoint(p) != kListError) NotifyParent(kNotifyDoubleClicked);
}

void CListBox::OnKeyDown(int key)
{
    if (items_.empty()) return;
    switch (key) {
    case kKeySpace:
        if (IsMultipleSelection()) UserPick(std::clamp(caret_, 0, GetCount() - 1), true);
        return;
    case kKeyUp:
    case kKeyDown: {
        const int next = std::clamp(caret_ + (key == kKeyUp ? -1 : 1), 0, GetCount() - 1);
        if (IsMultipleSelection()) {
            caret_ = next;
            EnsureVisible(next);
            Invalidate();
        } else {
            UserPick(next, false);
        }
        return;
    }
    default: return;
    }
}

}  // namespace nimbrel
