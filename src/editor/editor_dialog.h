// CEditorDialog: the base of the editor's own dialogs and item pages. Enter moves the focus to
// the next control wherever it is, also on a push button (Space and the mouse click buttons),
// so Enter never closes a dialog; the derived dialog says what Escape does. Control objects
// that take over template controls can be handed to the dialog to own.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"

namespace nimbrel {

// A push button on which Enter moves the focus on instead of clicking it.
class CMoveOnButton : public CButton {
public:
    CMoveOnButton() : CButton(ButtonKind::kPush) {}
    bool WantsKey(int key) const override { return key == kKeyReturn; }

protected:
    void OnKeyDown(int key) override;
};

class CEditorDialog : public CDialog {
public:
    using CDialog::CDialog;
    ~CEditorDialog() override;

    void OnEnterKey() override { NextDlgCtrl(); }

protected:
    // Replaces every push button of the template by a CMoveOnButton; call from OnInitDialog.
    void TakeOverPushButtons();
    // Subclasses the template control `id` with `control`, which the dialog then owns for as
    // long as it lives. Returns the control, or null when there is no such template control.
    template <typename T>
    T* Adopt(std::unique_ptr<T> control, int id)
    {
        T* raw = control.get();
        if (!raw->SubclassDlgItem(id, *this)) return nullptr;
        owned_.push_back(std::move(control));
        return raw;
    }

private:
    std::vector<std::unique_ptr<CWnd>> owned_;
};

}  // namespace nimbrel
