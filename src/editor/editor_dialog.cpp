// The editor's dialog base: Enter moves on, push buttons taken over.
#include "editor/editor_dialog.h"

namespace nimbrel {

void CMoveOnButton::OnKeyDown(int key)
{
    if (key != kKeyReturn) {
        CButton::OnKeyDown(key);
        return;
    }
    for (CWnd* w = GetParent(); w; w = w->GetParent()) {
        if (w->IsDialog()) {
            static_cast<CDialog*>(w)->NextDlgCtrl();
            return;
        }
    }
}

CEditorDialog::~CEditorDialog()
{
    // The window goes before the control objects it refers to.
    DestroyWindow();
}

void CEditorDialog::TakeOverPushButtons()
{
    for (const ControlTemplate& t : Template().controls)
        if (t.kind == ControlKind::kPushButton && t.id != kIdStatic)
            Adopt(std::make_unique<CMoveOnButton>(), t.id);
}

}  // namespace nimbrel
