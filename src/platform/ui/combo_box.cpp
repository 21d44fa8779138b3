// CComboBox: entries and the one selection of a drop-down list.
#include "platform/ui/combo_box.h"

#include <algorithm>

#include "platform/ui/classic_look.h"
#include "platform/ui/ui_context.h"

namespace nimbrel {

// The open list of a combo box: a popup top-level window that holds the mouse capture.
class CComboDropDown : public CWnd {
public:
    explicit CComboDropDown(CComboBox& combo) : combo_(combo) {}

    bool IsPopup() const override { return true; }
    int Hot() const { return hot_; }
    int Top() const { return top_; }
    int Rows() const { return std::min(std::max(combo_.GetCount(), 1), CComboBox::kDropRows); }
    int RowHeight() const { return GetContext() ? GetContext()->LineHeight() : kLineHeight; }
    bool HasBar() const { return combo_.GetCount() > Rows(); }
    Rect BarRect() const
    {
        const Rect r = GetClientRect().Deflate(1, 1);
        return HasBar() ? Rect{r.right - classic::kScrollBarWidth * DialogScale(), r.top, r.right, r.bottom} : Rect{};
    }
    Rect ListRect() const
    {
        Rect r = GetClientRect().Deflate(1, 1);
        if (HasBar()) r.right = BarRect().left;
        return r;
    }
    int RowAt(Point p) const
    {
        const Rect l = ListRect();
        if (!l.Contains(p)) return kListError;
        const int i = top_ + (p.y - l.top) / RowHeight();
        return i < combo_.GetCount() ? i : kListError;
    }
    void SetHot(int index)
    {
        if (combo_.GetCount() == 0) return;
        hot_ = std::clamp(index, 0, combo_.GetCount() - 1);
        if (hot_ < top_) top_ = hot_;
        if (hot_ >= top_ + Rows()) top_ = hot_ - Rows() + 1;
        Invalidate();
    }
    void Scroll(int rows)
    {
        top_ = std::clamp(top_ + rows, 0, std::max(combo_.GetCount() - Rows(), 0));
        Invalidate();
    }

    void Open()
    {
        CUiContext* ctx = combo_.GetContext();
        if (!ctx) return;
        const Rect c = combo_.ClientToScreen(combo_.GetClientRect());
        const int height = Rows() * (ctx->LineHeight()) + 2;
        const Size screen = ctx->ScreenSize();
        int y = c.bottom;
        if (y + height > screen.cy && c.top - height >= 0) y = c.top - height;
        top_ = 0;
        hot_ = kListError;
        if (!IsWindow()) CreateTopLevel(*ctx, {c.left, y, c.right, y + height});
        else MoveWindow({c.left, y, c.right, y + height});
        SetHot(combo_.GetCurSel() >= 0 ? combo_.GetCurSel() : 0);
        SetCapture();
    }
    void Close()
    {
        if (!IsWindow()) return;
        closing_ = true;
        DestroyWindow();
        closing_ = false;
        combo_.Invalidate();
    }
    void Choose(int index)
    {
        Close();
        if (index != kListError) combo_.UserSelect(index);
    }

    void OnPaint(CDeviceContext& dc) override
    {
        const Rect r = GetClientRect();
        dc.FillRect(r, CBrush(classic::kWindow));
        classic::Frame(dc, r, classic::kFrame);
        const Rect l = ListRect();
        const Rect old = dc.IntersectClipRect(l);
        const int h = RowHeight();
        for (int i = top_; i < combo_.GetCount() && i < top_ + Rows(); ++i) {
            const Rect row{l.left, l.top + (i - top_) * h, l.right, l.top + (i - top_ + 1) * h};
            const bool hot = i == hot_;
            if (hot) dc.FillRect(row, CBrush(classic::kSelection));
            classic::DrawText(dc, row.Deflate(2 * DialogScale(), 0), combo_.GetLBText(i), classic::kTextVCenter, true,
                              hot ? classic::kSelectionText : classic::kText);
        }
        dc.SetClipRect(old);
        if (HasBar()) classic::DrawScrollBar(dc, BarRect(), true, top_, Rows(), combo_.GetCount(), true);
    }

protected:
    void OnMouseMove(unsigned, Point p) override
    {
        const int row = RowAt(p);
        if (row != kListError && row != hot_) SetHot(row);
    }
    void OnLButtonDown(unsigned, Point p) override
    {
        if (!GetClientRect().Contains(p)) {
            // A click on the box itself closes the list as the box's own click would.
            Close();
            return;
        }
        if (BarRect().Contains(p)) {
            const classic::ScrollGeometry g = classic::ScrollBarGeometry(BarRect(), true, top_, Rows(), combo_.GetCount());
            if (g.lessArrow.Contains(p)) Scroll(-1);
            else if (g.moreArrow.Contains(p)) Scroll(1);
            else if (p.y < g.thumb.top) Scroll(-Rows());
            else if (p.y >= g.thumb.bottom) Scroll(Rows());
        }
    }
    void OnLButtonDblClk(unsigned flags, Point p) override { OnLButtonDown(flags, p); }
    void OnLButtonUp(unsigned, Point p) override
    {
        const int row = RowAt(p);
        if (row != kListError) Choose(row);
    }
    void OnRButtonDown(unsigned, Point p) override
    {
        if (!GetClientRect().Contains(p)) Close();
    }
    bool OnMouseWheel(int notches, Point) override
    {
        Scroll(-3 * notches);
        return true;
    }
    void OnCaptureChanged(CWnd*) override
    {
        // Someone else took the mouse: the list goes away.
        if (!closing_) Close();
    }

private:
    CComboBox& combo_;
    int hot_ = kListError;
    int top_ = 0;
    bool closing_ = false;
};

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

void CComboBox::ShowDropDown(bool show)
{
    if (show == IsDroppedDown()) return;
    if (!show) {
        static_cast<CComboDropDown*>(dropDown_.get())->Close();
        return;
    }
    if (!GetContext() || !IsEnabledInTree() || !IsWindowVisible()) return;
    if (!dropDown_) dropDown_ = std::make_unique<CComboDropDown>(*this);
    static_cast<CComboDropDown*>(dropDown_.get())->Open();
    Invalidate();
}

bool CComboBox::IsDroppedDown() const { return dropDown_ && dropDown_->IsWindow(); }

CWnd* CComboBox::DropDownWindow() const { return IsDroppedDown() ? dropDown_.get() : nullptr; }

bool CComboBox::WantsKey(int key) const { return IsDroppedDown() && (key == kKeyReturn || key == kKeyEscape); }

void CComboBox::OnKillFocus(CWnd* next)
{
    ShowDropDown(false);
    CWnd::OnKillFocus(next);
}

void CComboBox::OnDestroy() { ShowDropDown(false); }

void CComboBox::OnPaint(CDeviceContext& dc)
{
    const Rect r = GetClientRect();
    const bool enabled = IsWindowEnabled();
    dc.FillRect(r.Deflate(2, 2), CBrush(enabled ? classic::kWindow : classic::kFace));
    classic::DrawSunken(dc, r);
    const Rect inner = r.Deflate(2, 2);
    const int bw = std::min(classic::kScrollBarWidth * DialogScale(), inner.Width());
    const Rect button{inner.right - bw, inner.top, inner.right, inner.bottom};
    const bool open = IsDroppedDown();
    if (open) classic::DrawPushed(dc, button); else classic::DrawRaised(dc, button);
    classic::DrawArrow(dc, open ? button.Offset(1, 1) : button, classic::Arrow::kDown, 4 * DialogScale(),
                       enabled ? classic::kText : classic::kGreyText);
    const Rect field{inner.left + 1, inner.top + 1, button.left - 1, inner.bottom - 1};
    const bool highlight = HasFocus() && !open;
    if (highlight) dc.FillRect(field, CBrush(classic::kSelection));
    const Rect old = dc.IntersectClipRect(field);
    classic::DrawText(dc, field.Deflate(2 * DialogScale() - 1, 0), GetWindowText(), classic::kTextVCenter, enabled,
                      highlight ? classic::kSelectionText : classic::kText);
    dc.SetClipRect(old);
    if (highlight) classic::DrawFocusRect(dc, field);
}

void CComboBox::OnLButtonDown(unsigned, Point)
{
    SetFocus();
    if (!HasFocus()) return;
    ShowDropDown(!IsDroppedDown());
}

void CComboBox::OnKeyDown(int key)
{
    auto* drop = static_cast<CComboDropDown*>(dropDown_.get());
    const bool alt = GetContext() && (GetContext()->Modifiers() & kModAlt);
    if (IsDroppedDown()) {
        switch (key) {
        case kKeyUp: drop->SetHot(drop->Hot() - 1); return;
        case kKeyDown: drop->SetHot(drop->Hot() + 1); return;
        case kKeyReturn: drop->Choose(drop->Hot()); return;
        case kKeyEscape:
        case kKeyF4: ShowDropDown(false); return;
        default: return;
        }
    }
    if (key == kKeyF4 || (alt && key == kKeyDown)) {
        ShowDropDown(true);
        return;
    }
    if (items_.empty() || (key != kKeyUp && key != kKeyDown)) return;
    const int next = cur_ == kListError ? 0 : std::clamp(cur_ + (key == kKeyUp ? -1 : 1), 0, GetCount() - 1);
    if (next == cur_) return;
    SetCurSel(next);
    NotifyParent(kNotifySelChange);
}

void CComboBox::ShowSelection() { SetWindowText(Valid(cur_) ? items_[cur_].text : std::string()); }

}  // namespace nimbrel
