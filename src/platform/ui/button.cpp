// CButton: clicks by mouse and keyboard, check and radio states.
#include "platform/ui/button.h"

#include <algorithm>

#include "platform/ui/classic_look.h"

namespace nimbrel {

namespace {

// A picture centred in `r`; disabled, its non-face pixels become a grey shape over a white one
// shifted down and right by a pixel.
void DrawPicture(CDeviceContext& dc, const Rect& r, const CImage& picture, bool enabled)
{
    const int x = r.left + (r.Width() - picture.Width()) / 2;
    const int y = r.top + (r.Height() - picture.Height()) / 2;
    if (enabled) {
        dc.BitBlt(x, y, picture.Width(), picture.Height(), picture, 0, 0);
        return;
    }
    for (int pass = 0; pass < 2; ++pass)
        for (int py = 0; py < picture.Height(); ++py)
            for (int px = 0; px < picture.Width(); ++px) {
                const Colour c = RGBOf(picture.GetPixel(px, py));
                // Only the dark parts of a picture stand out in the embossed form.
                if (c == classic::kFace || RedOf(c) + GreenOf(c) + BlueOf(c) > 3 * 160) continue;
                if (pass == 0) dc.SetPixel(x + px + 1, y + py + 1, classic::kHighlight);
                else dc.SetPixel(x + px, y + py, classic::kShadow);
            }
}

}  // namespace

void CButton::SetPictures(const CImage* picture, const CImage* checkedPicture)
{
    picture_ = picture;
    checkedPicture_ = checkedPicture;
    Invalidate();
}

void CButton::PaintPushButton(CDeviceContext& dc, bool down)
{
    Rect r = GetClientRect();
    const bool focused = HasFocus();
    if ((HasStyle(kStyleDefault) || focused) && kind_ == ButtonKind::kPush) {
        classic::Frame(dc, r, classic::kFrame);
        r = r.Deflate(1, 1);
    }
    if (down) classic::DrawPushed(dc, r);
    else classic::DrawRaised(dc, r);
    const Rect content = down ? r.Deflate(2, 2).Offset(1, 1) : r.Deflate(2, 2);
    const bool enabled = IsWindowEnabled();  // a disabled owner does not grey its controls
    if (const CImage* pic = Picture(); pic && !pic->Empty()) {
        const Rect old = dc.IntersectClipRect(r.Deflate(2, 2));
        DrawPicture(dc, content, *pic, enabled);
        dc.SetClipRect(old);
    } else {
        classic::DrawText(dc, content, GetWindowText(), classic::kTextCenter | classic::kTextVCenter, enabled);
    }
    if (focused) classic::DrawFocusRect(dc, r.Deflate(3, 3));
}

void CButton::OnPaint(CDeviceContext& dc)
{
    const Rect r = GetClientRect();
    const bool enabled = IsWindowEnabled();  // a disabled owner does not grey its controls
    switch (kind_) {
    case ButtonKind::kPush:
    case ButtonKind::kOwnerDraw:
        PaintPushButton(dc, pushed_);
        return;
    case ButtonKind::kGroupBox: {
        const std::string& text = GetWindowText();
        const int th = std::max(dc.Font().Height(), 1);
        classic::DrawEtched(dc, {r.left, r.top + th / 2, r.right, r.bottom});
        if (!text.empty()) {
            const int gap = 2 * DialogScale();
            const int x = r.left + 6 * DialogScale();
            const int w = dc.TextExtent(text).x;
            dc.FillRect({x, r.top, x + w + 2 * gap, r.top + th}, CBrush(classic::kFace));
            classic::DrawText(dc, {x + gap, r.top, x + gap + w, r.top + th}, text, classic::kTextLeft, enabled);
        }
        return;
    }
    case ButtonKind::kCheckBox:
    case ButtonKind::kRadio: {
        if (HasStyle(kStylePushLike)) {
            PaintPushButton(dc, check_ != 0 || pushed_);
            return;
        }
        // The box is drawn at its 13 pixels and enlarged by whole pixels at a larger scale.
        const int scale = DialogScale();
        const int box = 13 * scale;
        const Rect b{r.left, r.top + (r.Height() - box) / 2, r.left + box, r.top + (r.Height() - box) / 2 + box};
        CImage small(13, 13, classic::kFace);
        CDeviceContext sdc(&small);
        if (kind_ == ButtonKind::kCheckBox) classic::DrawCheckBox(sdc, small.Bounds(), check_ != 0, enabled, pushed_);
        else classic::DrawRadio(sdc, small.Bounds(), check_ != 0, enabled, pushed_);
        for (int y = 0; y < box; ++y)
            for (int x = 0; x < box; ++x) {
                const Colour c = small.GetPixel(x / scale, y / scale);
                if (c != classic::kFace) dc.SetPixel(b.left + x, b.top + y, c);
            }
        const int tx = b.right + 4 * DialogScale();
        const int th = std::max(dc.Font().Height(), 1);
        const Rect t{tx, r.top + (r.Height() - th) / 2, r.right, r.top + (r.Height() - th) / 2 + th};
        classic::DrawText(dc, t, GetWindowText(), classic::kTextLeft, enabled);
        if (HasFocus()) {
            const int w = std::min(dc.TextExtent(GetWindowText()).x, r.right - tx);
            classic::DrawFocusRect(dc, {tx - 1, t.top - 1, tx + w + 1, t.bottom + 1});
        }
        return;
    }
    }
}

void CButton::SetCheck(int check)
{
    check_ = check ? 1 : 0;
    Invalidate();
}

void CButton::SetState(bool pushed)
{
    if (pushed_ == pushed) return;
    pushed_ = pushed;
    Invalidate();
}

void CButton::Click()
{
    if (kind_ == ButtonKind::kGroupBox) return;
    if (kind_ == ButtonKind::kCheckBox) SetCheck(!check_);
    if (kind_ == ButtonKind::kRadio) {
        for (CWnd* w : GetGroup()) {
            auto* b = dynamic_cast<CButton*>(w);
            if (b && b != this && b->kind_ == ButtonKind::kRadio) b->SetCheck(0);
        }
        SetCheck(1);
    }
    NotifyParent(kNotifyClicked);
}

bool CButton::IsTabStop() const
{
    if (kind_ == ButtonKind::kGroupBox) return false;
    if (kind_ != ButtonKind::kRadio || check_) return true;
    const CButton* first = nullptr;
    for (CWnd* w : GetGroup()) {
        const auto* b = dynamic_cast<const CButton*>(w);
        if (!b || b->kind_ != ButtonKind::kRadio || !b->IsShown() || !b->IsWindowEnabled()) continue;
        if (b->check_) return false;
        if (!first) first = b;
    }
    return first == this;
}

void CButton::OnLButtonDown(unsigned, Point)
{
    if (kind_ == ButtonKind::kGroupBox) return;
    SetFocus();
    mouseDown_ = true;
    SetState(true);
    SetCapture();
}

void CButton::OnLButtonUp(unsigned, Point p)
{
    if (!mouseDown_) return;
    mouseDown_ = false;
    SetState(false);
    ReleaseCapture();
    if (GetClientRect().Contains(p)) Click();
}

void CButton::OnMouseMove(unsigned, Point p)
{
    if (mouseDown_) SetState(GetClientRect().Contains(p));
}

void CButton::OnKeyDown(int key)
{
    if (key != kKeySpace || kind_ == ButtonKind::kGroupBox) return;
    spaceDown_ = true;
    SetState(true);
}

void CButton::OnKeyUp(int key)
{
    if (key != kKeySpace || !spaceDown_) return;
    spaceDown_ = false;
    SetState(false);
    Click();
}

void CButton::OnKillFocus(CWnd* next)
{
    if (spaceDown_) {
        spaceDown_ = false;
        SetState(false);
    }
    CWnd::OnKillFocus(next);
}

void CButton::OnCaptureChanged(CWnd*)
{
    if (!mouseDown_) return;
    mouseDown_ = false;
    SetState(false);
}

}  // namespace nimbrel
