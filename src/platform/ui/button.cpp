// CButton: clicks by mouse and keyboard, check and radio states.
#include "platform/ui/button.h"

namespace nimbrel {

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
