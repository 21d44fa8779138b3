// CSpinButton: clicks, drags and double clicks as NM_SPIN steps.
#include "controls/spin_button.h"

#include "platform/ui/ui_context.h"

namespace nimbrel {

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
