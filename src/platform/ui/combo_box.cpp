// CComboBox: entries and the one selection of a drop-down list.
#include "platform/ui/combo_box.h"

#include <algorithm>

namespace nimbrel {

int CComboBox::AddString(std::string_view text)
{
    int index = GetCount();
    if (HasStyle(kStyleSorted)) index = SortedInsertIndex(items_, text);
    return InsertString(index, text);
}

int CComboBox::InsertString(int index, std::string_view text)
{
    if (index < 0 || index > GetCount()) index = GetCount();
    items_.insert(items_.begin() + index, Item{std::string(text), 0});
    if (cur_ >= index) ++cur_;
    return index;
}

int CComboBox::DeleteString(int index)
{
    if (!Valid(index)) return kListError;
    items_.erase(items_.begin() + index);
    if (cur_ == index) cur_ = kListError;
    else if (cur_ > index) --cur_;
    ShowSelection();
    return GetCount();
}

void CComboBox::ResetContent()
{
    items_.clear();
    cur_ = kListError;
    ShowSelection();
}

std::string CComboBox::GetLBText(int index) const { return Valid(index) ? items_[index].text : std::string(); }

bool CComboBox::SetItemData(int index, std::uintptr_t data)
{
    if (!Valid(index)) return false;
    items_[index].data = data;
    return true;
}

std::uintptr_t CComboBox::GetItemData(int index) const { return Valid(index) ? items_[index].data : 0; }

int CComboBox::FindString(int startAfter, std::string_view prefix) const
{
    const int n = GetCount();
    const int first = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        if (ListTextStartsWith(items_[i].text, prefix)) return i;
    }
    return kListError;
}

int CComboBox::FindStringExact(int startAfter, std::string_view text) const
{
    const int n = GetCount();
    const int first = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        if (CompareListText(items_[i].text, text) == 0) return i;
    }
    return kListError;
}

bool CComboBox::SetCurSel(int index)
{
    if (index != -1 && !Valid(index)) {
        cur_ = kListError;
        ShowSelection();
        return false;
    }
    cur_ = index;
    ShowSelection();
    return true;
}

int CComboBox::SelectString(int startAfter, std::string_view prefix)
{
    const int i = FindString(startAfter, prefix);
    if (i != kListError) SetCurSel(i);
    return i;
}

bool CComboBox::UserSelect(int index)
{
    if (!Valid(index)) return false;
    SetFocus();
    SetCurSel(index);
    NotifyParent(kNotifySelChange);
    return true;
}

void CComboBox::OnLButtonDown(unsigned, Point) { SetFocus(); }

void CComboBox::OnKeyDown(int key)
{
    if (items_.empty() || (key != kKeyUp && key != kKeyDown)) return;
    const int next = cur_ == kListError ? 0 : std::clamp(cur_ + (key == kKeyUp ? -1 : 1), 0, GetCount() - 1);
    if (next == cur_) return;
    SetCurSel(next);
    NotifyParent(kNotifySelChange);
}

void CComboBox::ShowSelection() { SetWindowText(Valid(cur_) ? items_[cur_].text : std::string()); }

}  // namespace nimbrel
