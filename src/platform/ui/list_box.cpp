// CListBox: entries, selection, caret and the user's clicks and keys.
#include "platform/ui/list_box.h"

#include <algorithm>
#include <cctype>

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

int CListBox::VisibleRows() const { return std::max(GetClientRect().Height() / kLineHeight, 1); }

void CListBox::EnsureVisible(int index)
{
    if (!Valid(index)) return;
    if (index < top_) SetTopIndex(index);
    else if (index >= top_ + VisibleRows()) SetTopIndex(index - VisibleRows() + 1);
}

int CListBox::ItemFromPoint(Point p) const
{
    if (!GetClientRect().Contains(p)) return kListError;
    const int index = top_ + p.y / kLineHeight;
    return Valid(index) ? index : kListError;
}

Rect CListBox::GetItemRect(int index) const
{
    const int y = (index - top_) * kLineHeight;
    return {0, y, GetClientRect().Width(), y + kLineHeight};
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
    const int index = ItemFromPoint(p);
    if (index != kListError) UserPick(index, true);
}

void CListBox::OnLButtonDblClk(unsigned, Point p)
{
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
