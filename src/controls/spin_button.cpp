// CSpinButton: clicks, drags and double clicks as NM_SPIN steps, and its picture.
#include "controls/spin_button.h"

#include "platform/ui/ui_context.h"

namespace nimbrel {

namespace {

// Half-open runs of pixels: x0 up to x1 on row y, and y0 up to y1 in column x.
void HLine(CDeviceContext& dc, int x0, int x1, int y, Colour c) { dc.FillRect({x0, y, x1, y + 1}, CBrush(c)); }
void VLine(CDeviceContext& dc, int x, int y0, int y1, Colour c) { dc.FillRect({x, y0, x + 1, y1}, CBrush(c)); }

void DrawHalf(CDeviceContext& dc, const Rect& r, bool pressed, bool up, Colour arrow, const SpinButtonColours& colours)
{
    const int l = r.left, t = r.top, rt = r.right, b = r.bottom;
    // Outline with the four corner pixels left out.
    HLine(dc, l + 1, rt - 1, t, colours.text);
    HLine(dc, l + 1, rt - 1, b - 1, colours.text);
    VLine(dc, l, t + 1, b - 1, colours.text);
    VLine(dc, rt - 1, t + 1, b - 1, colours.text);
    if (!pressed) {
        VLine(dc, rt - 2, t + 1, b - 1, colours.shadow);
        HLine(dc, l + 1, rt - 1, b - 2, colours.shadow);
        VLine(dc, l + 1, t + 1, b - 2, colours.highlight);
        HLine(dc, l + 1, rt - 2, t + 1, colours.highlight);
    }
    const int cx = l + (rt - l - 1) / 2;
    const int cy = t + (b - t - 1) / 2;
    for (int row = 0; row < 3; ++row) {
        const int half = up ? row : 2 - row;
        HLine(dc, cx - half, cx + half + 1, cy - 1 + row, arrow);
    }
}

}  // namespace

void CSpinButton::Draw(CDeviceContext& dc, const SpinButtonColours& colours) const
{
    const Rect& c = client_;
    dc.FillRect(c, CBrush(colours.face));
    const Colour arrow = IsWindowEnabled() ? colours.text : colours.disabledText;
    DrawHalf(dc, {c.left, c.top, c.right, middle_ + 1}, state_ == kUpperPressed, true, arrow, colours);
    DrawHalf(dc, {c.left, middle_, c.right, c.bottom}, state_ == kLowerPressed, false, arrow, colours);
}

void CSpinButton::OnAttached()
{
    client_ = GetClientRect();
    middle_ = client_.top + (client_.bottom - client_.top) / 2;
}

void CSpinButton::SetSpinState(int state)
{
    if (state_ == state) return;
    state_ = state;
    Invalidate();
}

void CSpinButton::Notify(int step)
{
    if (CWnd* parent = GetParent()) parent->SendMessage(NM_SPIN, GetDlgCtrlID(), step);
}

void CSpinButton::Press(Point p)
{
    if (state_ != kIdle || !GetContext()) return;
    SetSpinState(p.y <= middle_ ? kUpperPressed : kLowerPressed);
    SetCapture();
    GetContext()->GetCursor().Show(false);
}

void CSpinButton::OnMouseMove(unsigned, Point p)
{
    if (state_ == kIdle || !GetContext()) return;
    const int d = middle_ - p.y;
    if (d == 0) return;
    SetSpinState(d > 0 ? kUpperPressed : kLowerPressed);
    GetContext()->GetCursor().SetPos(ClientToScreen(Point{(client_.left + client_.right) / 2, middle_}));
    Notify(d);
}

void CSpinButton::Release()
{
    if (state_ == kIdle) return;
    Notify(state_ == kUpperPressed ? 1 : -1);
    EndPress();
}

void CSpinButton::PressAndRelease(Point p)
{
    Press(p);
    Release();
}

void CSpinButton::EndPress()
{
    if (state_ == kIdle) return;
    SetSpinState(kIdle);  // before the release, so the capture change finds the press over
    ReleaseCapture();
    if (GetContext()) GetContext()->GetCursor().Show(true);
}

void CSpinButton::OnCaptureChanged(CWnd*) { EndPress(); }

void CSpinButton::OnDestroy() { EndPress(); }

}  // namespace nimbrel
