// CDialog: building from templates, modal and modeless runs, Enter and Escape, tool tips.
#include "platform/ui/dialog.h"

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/classic_look.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/static_control.h"
#include "platform/ui/ui_context.h"

namespace nimbrel {

namespace {

std::unique_ptr<CWnd> MakeControl(ControlKind kind)
{
    switch (kind) {
    case ControlKind::kEdit: return std::make_unique<CEdit>();
    case ControlKind::kStatic: return std::make_unique<CStatic>();
    case ControlKind::kPushButton: return std::make_unique<CButton>(ButtonKind::kPush);
    case ControlKind::kCheckBox: return std::make_unique<CButton>(ButtonKind::kCheckBox);
    case ControlKind::kRadioButton: return std::make_unique<CButton>(ButtonKind::kRadio);
    case ControlKind::kGroupBox: return std::make_unique<CButton>(ButtonKind::kGroupBox);
    case ControlKind::kListBox: return std::make_unique<CListBox>();
    case ControlKind::kComboBox: return std::make_unique<CComboBox>();
    case ControlKind::kOwnerDrawButton: return std::make_unique<CButton>(ButtonKind::kOwnerDraw);
    }
    return std::make_unique<CStatic>();
}

}  // namespace

void CDialog::OnPaint(CDeviceContext& dc) { dc.FillRect(GetClientRect(), CBrush(classic::kFace)); }

bool CDialog::Build(CUiContext& ctx, CWnd* parent)
{
    ended_ = false;
    result_ = kModalFailed;
    SetWindowText(tmpl_->caption ? tmpl_->caption : "");
    const Rect dlu{0, 0, tmpl_->cx, tmpl_->cy};
    const int scale = ctx.DialogScale();
    if (parent) {
        if (!CreateChild(*parent, DluToPixels(dlu, scale), 0)) return false;
        MoveWindowDlu(dlu);
    } else {
        const Rect px = DluToPixels(dlu, scale);
        const Size screen = ctx.ScreenSize();
        if (!CreateTopLevel(ctx, px.Offset((screen.cx - px.Width()) / 2, (screen.cy - px.Height()) / 2)))
            return false;
    }
    for (const ControlTemplate& t : tmpl_->controls) {
        std::unique_ptr<CWnd> c = MakeControl(t.kind);
        c->SetDlgCtrlID(t.id);
        c->SetWindowText(t.text ? t.text : "");
        c->ModifyStyle(~0u, t.style);
        c->MoveWindowDlu(Rect{t.x, t.y, t.x + t.cx, t.y + t.cy}, scale);
        c->EnableWindow(!(t.style & kStyleDisabled));
        c->ShowWindow(!(t.style & kStyleHidden));
        AdoptChild(*this, std::move(c));
    }
    return true;
}

void CDialog::FocusFirstControl()
{
    std::vector<CWnd*> stops;
    CollectTabStops(*this, stops);
    if (!stops.empty() && GetContext()) GetContext()->FocusByKeyboard(*stops.front());
}

int CDialog::DoModal()
{
    if (!owner_ || !owner_->GetContext()) return kModalFailed;
    return DoModal(*owner_->GetContext());
}

int CDialog::DoModal(CUiContext& ctx)
{
    if (IsWindow()) return kModalFailed;
    ctx.PushModal(*this);
    if (!Build(ctx, nullptr)) {
        ctx.PopModal(*this);
        return kModalFailed;
    }
    modal_ = true;
    if (OnInitDialog()) FocusFirstControl();
    CWnd* owner = owner_ && owner_->GetContext() == &ctx ? owner_->GetTopLevel() : nullptr;
    const bool disableOwner = owner && owner != this && owner->IsWindowEnabled();
    if (disableOwner) owner->EnableWindow(false);
    const int result = ctx.RunModalLoop(*this);
    if (disableOwner) owner->EnableWindow(true);
    DestroyWindow();
    modal_ = false;
    if (CWnd* saved = ctx.PopModal(*this)) ctx.SetFocus(saved);
    return result;
}

bool CDialog::Create(CUiContext& ctx)
{
    if (IsWindow() || !Build(ctx, nullptr)) return false;
    if (OnInitDialog()) FocusFirstControl();
    return true;
}

bool CDialog::Create(CWnd& parent)
{
    if (IsWindow() || !parent.GetContext() || !Build(*parent.GetContext(), &parent)) return false;
    OnInitDialog();
    return true;
}

void CDialog::EndDialog(int result)
{
    result_ = result;
    ended_ = true;
}

CDialog* CDialog::GetParentDialog() const
{
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (w->IsDialog()) return static_cast<CDialog*>(w);
    return nullptr;
}

void CDialog::SetDlgItemText(int id, std::string_view text)
{
    if (CWnd* c = GetDlgItem(id)) c->SetWindowText(text);
}

std::string CDialog::GetDlgItemText(int id) const
{
    const CWnd* c = GetDlgItem(id);
    return c ? c->GetWindowText() : std::string();
}

void CDialog::CheckDlgButton(int id, int check)
{
    if (auto* b = Item<CButton>(id)) b->SetCheck(check);
}

int CDialog::IsDlgButtonChecked(int id) const
{
    const auto* b = Item<CButton>(id);
    return b ? b->GetCheck() : 0;
}

void CDialog::CheckRadioButton(int first, int last, int check)
{
    for (CWnd* w : GetChildren()) {
        auto* b = dynamic_cast<CButton*>(w);
        const int id = w->GetDlgCtrlID();
        if (b && b->Kind() == ButtonKind::kRadio && id >= first && id <= last) b->SetCheck(id == check);
    }
}

int CDialog::GetCheckedRadioButton(int first, int last) const
{
    for (CWnd* w : GetChildren()) {
        auto* b = dynamic_cast<CButton*>(w);
        const int id = w->GetDlgCtrlID();
        if (b && b->Kind() == ButtonKind::kRadio && id >= first && id <= last && b->GetCheck()) return id;
    }
    return 0;
}

CWnd* CDialog::GetDefaultButton() const
{
    for (CWnd* w : GetChildren()) {
        auto* b = dynamic_cast<CButton*>(w);
        if (b && b->IsPushButtonLike() && b->HasStyle(kStyleDefault)) return b;
    }
    return nullptr;
}

bool CDialog::NextDlgCtrl() { return GetContext() && GetContext()->MoveFocus(true); }
bool CDialog::PrevDlgCtrl() { return GetContext() && GetContext()->MoveFocus(false); }
bool CDialog::GotoDlgCtrl(CWnd& control) { return GetContext() && GetContext()->FocusByKeyboard(control); }

void CDialog::AddToolTip(int id, std::string text)
{
    for (auto& t : tips_) {
        if (t.first == id) {
            t.second = std::move(text);
            return;
        }
    }
    tips_.emplace_back(id, std::move(text));
}

std::string CDialog::GetToolTip(int id) const
{
    if (!tipsActive_) return {};
    for (const auto& t : tips_)
        if (t.first == id) return t.second;
    return {};
}

void CDialog::OnEnterKey()
{
    CWnd* def = GetDefaultButton();
    if (!def && IsChildDialog()) {
        if (CDialog* p = GetParentDialog()) {
            p->OnEnterKey();
            return;
        }
    }
    const int id = def ? def->GetDlgCtrlID() : kIdOk;
    // A disabled default button (or OK button) makes Enter do nothing.
    if (const CWnd* button = def ? def : GetDlgItem(kIdOk); button && !button->IsEnabledInTree()) return;
    SendMessage(kMsgCommand, id, kNotifyClicked);
}

void CDialog::OnEscapeKey()
{
    if (IsChildDialog()) {
        if (CDialog* p = GetParentDialog()) {
            p->OnEscapeKey();
            return;
        }
    }
    if (const CWnd* button = GetDlgItem(kIdCancel); button && !button->IsEnabledInTree()) return;
    SendMessage(kMsgCommand, kIdCancel, kNotifyClicked);
}

bool CDialog::OnCommand(int id, int code)
{
    if (code != kNotifyClicked) return false;
    if (id == kIdOk) {
        OnOK();
        return true;
    }
    if (id == kIdCancel) {
        OnCancel();
        return true;
    }
    return false;
}

void CDialog::OnClose()
{
    if (tmpl_->style & kDialogNoCloseBox) return;
    SendMessage(kMsgCommand, kIdCancel, kNotifyClicked);
}

}  // namespace nimbrel
