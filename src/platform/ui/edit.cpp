// CEdit: text, selection, typing, clipboard, layout and painting.
#include "platform/ui/edit.h"

#include <algorithm>
#include <string>

#include "platform/ui/classic_look.h"
#include "platform/ui/ui_context.h"

namespace nimbrel {

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// What a paste may insert into a single line: up to the first line break, no control bytes.
std::string SingleLine(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n' || c == '\r') break;
        if (static_cast<unsigned char>(c) >= 32 && c != 127) out += c;
    }
    return out;
}

}  // namespace

void CEdit::SetSel(int start, int end)
{
    const int len = Length();
    if (end < 0 || end > len) end = len;
    start = std::clamp(start, 0, len);
    if (start > end) std::swap(start, end);
    anchor_ = start;
    caret_ = end;
    EnsureCaretVisible();
    Invalidate();
}

void CEdit::GetSel(int& start, int& end) const
{
    start = std::min(anchor_, caret_);
    end = std::max(anchor_, caret_);
}

void CEdit::ReplaceSel(std::string_view text)
{
    std::string s = GetWindowText();
    int start = 0, end = 0;
    GetSel(start, end);
    s.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), text);
    SetWindowText(s);  // resets the selection
    anchor_ = caret_ = start + static_cast<int>(text.size());
    EnsureCaretVisible();
}

int CEdit::PrevBoundary(int index) const
{
    const std::string& t = GetWindowText();
    int i = std::clamp(index, 0, Length());
    if (i == 0) return 0;
    --i;
    while (i > 0 && IsContinuation(t[static_cast<std::size_t>(i)])) --i;
    return i;
}

int CEdit::NextBoundary(int index) const
{
    const std::string& t = GetWindowText();
    const int len = Length();
    int i = std::clamp(index, 0, len);
    if (i == len) return len;
    ++i;
    while (i < len && IsContinuation(t[static_cast<std::size_t>(i)])) ++i;
    return i;
}

Rect CEdit::TextRect() const
{
    const int margin = 2 + DialogScale();
    return GetClientRect().Deflate(margin, 2);
}

int CEdit::PosToX(int index) const
{
    const std::string& t = GetWindowText();
    index = std::clamp(index, 0, Length());
    return TextRect().left - scroll_ + TextWidth(std::string_view(t).substr(0, static_cast<std::size_t>(index)));
}

int CEdit::CharFromPoint(Point p) const
{
    const int len = Length();
    int best = 0;
    int bestDistance = -1;
    for (int i = 0;; i = NextBoundary(i)) {
        const int d = std::abs(PosToX(i) - p.x);
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
        if (i >= len) break;
    }
    return best;
}

void CEdit::EnsureCaretVisible()
{
    const Rect r = TextRect();
    const int width = std::max(r.Width(), 1);
    const int caretX = TextWidth(std::string_view(GetWindowText()).substr(0, static_cast<std::size_t>(caret_)));
    const int full = TextWidth(GetWindowText());
    if (caretX - scroll_ > width - 1) scroll_ = caretX - width + 1 + width / 4;
    if (caretX < scroll_) scroll_ = std::max(0, caretX - width / 4);
    // No empty space to the right while the text would fill the field.
    scroll_ = std::clamp(scroll_, 0, std::max(0, full - width + 1));
    if (caretX < scroll_) scroll_ = caretX;
}

void CEdit::MoveCaret(int index, bool extend)
{
    caret_ = std::clamp(index, 0, Length());
    if (!extend) anchor_ = caret_;
    EnsureCaretVisible();
    Invalidate();
}

void CEdit::Copy() const
{
    int start = 0, end = 0;
    GetSel(start, end);
    if (start == end || !GetContext()) return;
    GetContext()->GetClipboard().SetText(std::string_view(GetWindowText()).substr(static_cast<std::size_t>(start),
                                                                                   static_cast<std::size_t>(end - start)));
}

bool CEdit::DeleteSelection()
{
    if (anchor_ == caret_) return false;
    ReplaceSel({});
    return true;
}

void CEdit::Paste()
{
    if (IsReadOnly() || !GetContext()) return;
    const std::string text = SingleLine(GetContext()->GetClipboard().GetText());
    if (text.empty() && anchor_ == caret_) return;
    ReplaceSel(text);
    NotifyParent(kNotifyChange);
}

void CEdit::OnChar(int ch)
{
    if (IsReadOnly()) return;
    // With Control held, letters are commands (OnKeyDown), not text.
    if (GetContext() && (GetContext()->Modifiers() & (kModControl | kModAlt)) == kModControl) return;
    if (ch == kKeyBack) {
        if (anchor_ == caret_ && caret_ > 0) anchor_ = PrevBoundary(caret_);
        if (!DeleteSelection()) return;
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
    const unsigned mods = GetContext() ? GetContext()->Modifiers() : 0;
    const bool shift = (mods & kModShift) != 0;
    const bool control = (mods & kModControl) != 0;
    const int len = Length();
    if (control) {
        switch (key) {
        case 'A': SetSel(0, -1); return;
        case 'C': Copy(); return;
        case 'X':
            if (IsReadOnly()) return;
            Copy();
            if (DeleteSelection()) NotifyParent(kNotifyChange);
            return;
        case 'V': Paste(); return;
        default: break;
        }
    }
    switch (key) {
    case 45:  // Insert: Ctrl copies, Shift pastes
        if (control) Copy();
        else if (shift) Paste();
        return;
    case kKeyDelete:
        if (IsReadOnly()) return;
        if (shift && anchor_ != caret_) Copy();
        if (anchor_ == caret_ && caret_ < len) anchor_ = NextBoundary(caret_);
        if (DeleteSelection()) NotifyParent(kNotifyChange);
        return;
    case kKeyLeft:
        if (shift) MoveCaret(PrevBoundary(caret_), true);
        else MoveCaret(anchor_ == caret_ ? PrevBoundary(caret_) : std::min(anchor_, caret_), false);
        return;
    case kKeyRight:
        if (shift) MoveCaret(NextBoundary(caret_), true);
        else MoveCaret(anchor_ == caret_ ? NextBoundary(caret_) : std::max(anchor_, caret_), false);
        return;
    case kKeyHome: MoveCaret(0, shift); return;
    case kKeyEnd: MoveCaret(len, shift); return;
    default: return;
    }
}

void CEdit::OnLButtonDown(unsigned flags, Point p)
{
    const bool had = HasFocus();
    SetFocus();
    // Gaining the focus may have selected the whole text (number fields do); a first click
    // keeps that selection.
    if (!had && anchor_ != caret_) return;
    MoveCaret(CharFromPoint(p), had && (flags & kModShift));
    selecting_ = true;
    SetCapture();
}

void CEdit::OnLButtonDblClk(unsigned, Point)
{
    SetFocus();
    SetSel(0, -1);
}

void CEdit::OnLButtonUp(unsigned, Point)
{
    if (!selecting_) return;
    selecting_ = false;
    ReleaseCapture();
}

void CEdit::OnMouseMove(unsigned flags, Point p)
{
    if (!selecting_ || !(flags & kMouseLeft)) return;
    const int at = CharFromPoint(p);
    if (at != caret_) MoveCaret(at, true);
}

void CEdit::OnTextSet()
{
    anchor_ = caret_ = 0;
    scroll_ = 0;
}

void CEdit::OnPaint(CDeviceContext& dc)
{
    const Rect r = GetClientRect();
    const bool enabled = IsWindowEnabled();  // a disabled owner does not grey its controls
    dc.FillRect(r.Deflate(2, 2), CBrush(enabled && !IsReadOnly() ? classic::kWindow : classic::kFace));
    classic::DrawSunken(dc, r);
    const Rect text = TextRect();
    const Rect old = dc.IntersectClipRect(r.Deflate(2, 2));
    const std::string& t = GetWindowText();
    const int lineHeight = std::max(dc.Font().Height(), 1);
    const int y = text.top + (text.Height() - lineHeight) / 2;
    const Rect line{text.left - scroll_, y, text.right + 10000, y + lineHeight};
    classic::DrawText(dc, line, t, classic::kTextLeft, enabled);
    const bool focused = HasFocus();
    int start = 0, end = 0;
    GetSel(start, end);
    if (focused && start != end) {
        const int x0 = PosToX(start), x1 = PosToX(end);
        dc.FillRect({x0, y, x1, y + lineHeight}, CBrush(classic::kSelection));
        const Rect selOld = dc.IntersectClipRect({x0, y, x1, y + lineHeight});
        classic::DrawText(dc, line, t, classic::kTextLeft, true, classic::kSelectionText);
        dc.SetClipRect(selOld);
    }
    if (focused && GetContext() && GetContext()->CaretVisible()) {
        const int x = PosToX(caret_);
        dc.FillRect({x, y, x + DialogScale(), y + lineHeight}, CBrush(classic::kText));
    }
    dc.SetClipRect(old);
}

}  // namespace nimbrel
