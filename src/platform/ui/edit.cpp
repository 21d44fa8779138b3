// CEdit: text, selection and typing.
#include "platform/ui/edit.h"

#include <algorithm>
#include <string>

namespace nimbrel {

void CEdit::SetSel(int start, int end)
{
    const int len = static_cast<int>(GetWindowText().size());
    if (end < 0 || end > len) end = len;
    start = std::clamp(start, 0, len);
    if (start > end) std::swap(start, end);
    selStart_ = start;
    selEnd_ = end;
}

void CEdit::GetSel(int& start, int& end) const
{
    start = selStart_;
    end = selEnd_;
}

void CEdit::ReplaceSel(std::string_view text)
{
    std::string s = GetWindowText();
    const auto start = static_cast<std::size_t>(selStart_);
    s.replace(start, static_cast<std::size_t>(selEnd_ - selStart_), text);
    SetWindowText(s);  // resets the selection
    selStart_ = selEnd_ = static_cast<int>(start + text.size());
}

void CEdit::OnChar(int ch)
{
    if (IsReadOnly()) return;
    if (ch == kKeyBack) {
        if (selStart_ == selEnd_ && selStart_ > 0) --selStart_;
        if (selStart_ == selEnd_) return;
        ReplaceSel({});
    } else if (ch >= 32 && ch != 127 && ch < 256) {
        const char c = static_cast<char>(ch);
        ReplaceSel(std::string_view(&c, 1));
    } else {
        return;
    }
    NotifyParent(kNotifyChange);
}

void CEdit::OnKeyDown(int key)
{
    const int len = static_cast<int>(GetWindowText().size());
    switch (key) {
    case kKeyDelete:
        if (IsReadOnly()) return;
        if (selStart_ == selEnd_ && selEnd_ < len) ++selEnd_;
        if (selStart_ == selEnd_) return;
        ReplaceSel({});
        NotifyParent(kNotifyChange);
        return;
    case kKeyLeft: {
        const int pos = selStart_ == selEnd_ ? std::max(selStart_ - 1, 0) : selStart_;
        SetSel(pos, pos);
        return;
    }
    case kKeyRight: {
        const int pos = selStart_ == selEnd_ ? std::min(selEnd_ + 1, len) : selEnd_;
        SetSel(pos, pos);
        return;
    }
    case kKeyHome: SetSel(0, 0); return;
    case kKeyEnd: SetSel(len, len); return;
    default: return;
    }
}

void CEdit::OnLButtonDown(unsigned, Point)
{
    const bool had = HasFocus();
    SetFocus();
    // Characters are not laid out yet, so a click puts the caret at the end, unless gaining
    // the focus just selected the text.
    if (had || selStart_ == selEnd_) {
        const int len = static_cast<int>(GetWindowText().size());
        SetSel(len, len);
    }
}

void CEdit::OnTextSet() { selStart_ = selEnd_ = 0; }

}  // namespace nimbrel
