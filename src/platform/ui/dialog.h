// CDialog: a window built from a DialogTemplate. It runs modally (DoModal: the owner is disabled,
// the loop takes input until EndDialog, the window is destroyed and the focus returns to where it
// was), modelessly as a top-level window, or as a child dialog inside another window (a page).
// Controls are created from the template in tab order; a control class of the program takes one
// over with CWnd::SubclassDlgItem. The dialog receives its controls' notifications in OnCommand;
// a click of button kIdOk or kIdCancel calls OnOK or OnCancel, which end the dialog.
//
// Keys: Enter goes to OnEnterKey (click the default button, else command kIdOk; a child dialog
// without a default button passes it to its parent dialog), Escape to OnEscapeKey (command
// kIdCancel; a child dialog passes it on). Dialogs that use Enter to move on override them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/window.h"

namespace nimbrel {

class CUiContext;

class CDialog : public CWnd {
public:
    explicit CDialog(const DialogTemplate& tmpl, CWnd* owner = nullptr) : tmpl_(&tmpl), owner_(owner) {}

    const DialogTemplate& Template() const { return *tmpl_; }
    int TemplateId() const { return tmpl_->id; }
    void SetOwner(CWnd* owner) { owner_ = owner; }
    CWnd* GetOwner() const { return owner_; }

    // Modal run with the owner's context; kModalFailed without an owner window.
    int DoModal();
    int DoModal(CUiContext& ctx);
    // Modeless top-level window, centred on the screen.
    bool Create(CUiContext& ctx);
    // Child dialog at the top left of `parent`'s client area.
    bool Create(CWnd& parent);
    // Ends a modal loop with `result`; for a modeless dialog only records it.
    void EndDialog(int result);
    bool IsModal() const { return modal_; }
    bool HasEnded() const { return ended_; }
    int Result() const { return result_; }
    bool IsChildDialog() const { return GetParent() != nullptr; }
    // The nearest dialog above this one.
    CDialog* GetParentDialog() const;

    // ---- controls ----
    template <typename T>
    T* Item(int id) const
    {
        return dynamic_cast<T*>(GetDlgItem(id));
    }
    void SetDlgItemText(int id, std::string_view text);
    std::string GetDlgItemText(int id) const;
    void CheckDlgButton(int id, int check);
    int IsDlgButtonChecked(int id) const;
    // Checks `check` among the radio buttons with ids first..last and clears the others.
    void CheckRadioButton(int first, int last, int check);
    // The checked radio button among ids first..last, or 0.
    int GetCheckedRadioButton(int first, int last) const;
    // The default push button (kStyleDefault) among the direct children, or null.
    CWnd* GetDefaultButton() const;
    // Moves the focus as Tab and Shift+Tab do.
    bool NextDlgCtrl();
    bool PrevDlgCtrl();
    // Gives a control the focus as keyboard navigation does (an edit selects its text).
    bool GotoDlgCtrl(CWnd& control);

    // ---- tool tips ----
    void AddToolTip(int id, std::string text);
    // The tip of a control while tips are active, else empty.
    std::string GetToolTip(int id) const;
    void ActivateToolTips(bool active) { tipsActive_ = active; }
    bool ToolTipsActive() const { return tipsActive_; }

    // ---- keys routed by the dialog manager ----
    virtual void OnEnterKey();
    virtual void OnEscapeKey();
    // Every key down and up (kMsgKeyDown, kMsgKeyUp) while the focus lies inside this dialog,
    // before the focused control or the dialog manager sees it; true takes the key.
    virtual bool PreTranslateKey(Msg, int) { return false; }

    bool IsDialog() const override { return true; }
    // The light grey face of the module's dialogs.
    void OnPaint(CDeviceContext& dc) override;

protected:
    // After the controls exist. Returning true lets the framework give the focus to the first
    // tab stop (top-level dialogs only).
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(kIdOk); }
    virtual void OnCancel() { EndDialog(kIdCancel); }
    bool OnCommand(int id, int code) override;
    void OnClose() override;

private:
    bool Build(CUiContext& ctx, CWnd* parent);
    void FocusFirstControl();

    const DialogTemplate* tmpl_;
    CWnd* owner_;
    bool modal_ = false;
    bool ended_ = false;
    int result_ = kModalFailed;
    bool tipsActive_ = false;
    std::vector<std::pair<int, std::string>> tips_;
};

}  // namespace nimbrel
