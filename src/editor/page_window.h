// CPageWindow: the base of the item pages' windows. A page window is a child dialog built from
// its page's template and shown in the main dialog's page area; it binds to its page model
// (a CItemPage), whose unit edit boxes take over the template's numeric fields, and owns the
// other controls. What the user does goes to the model at once: leaving a field, Enter (which
// moves on), a click, a list selection, and a click or drag of the spin button beside each
// numeric field, which steps the field by what one pixel of a preview drag moves it. The model
// applies the item and notifies the main dialog. Every control is enabled exactly while the
// page has an active instance, apart from those a page fixes otherwise. Escape does nothing.
//
// The window does not learn by itself that the main dialog chose another active instance:
// the main dialog calls Refresh after SetActiveInstance (and whenever it shows the page). A
// window that notices a change it was not told of refreshes before it stores anything or
// paints. After each action of the user the window calls its changed handler, so the main
// dialog can show what the action changed elsewhere (names in its lists, the preview).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "controls/spin_button.h"
#include "controls/unit_edit_box.h"
#include "editor/editor_dialog.h"
#include "project/item_page.h"

namespace nimbrel {

// What a page window needs from the editor around it. Each may be left empty.
struct PageWindowServices {
    // Where "Create Object Now" writes: the project's output directory ("." when empty).
    std::function<std::string()> outputDirectory;
    // Where the particle object properties' file dialogs start: the objects directory.
    std::function<std::string()> objectsDirectory;
};

class CPageWindow : public CEditorDialog {
public:
    static constexpr int kIdName = 1029;
    static constexpr int kIdAffected = 1060;
    static constexpr int kIdParent = 1190;

    CPageWindow(const DialogTemplate& tmpl, CItemPage& page, PageWindowServices services);
    ~CPageWindow() override;

    CItemPage& Page() const { return page_; }
    const PageWindowServices& Services() const { return services_; }

    // Creates the window as a child of `parent` over `area` (pixels in the parent's client
    // coordinates), binds it to the page and fills it.
    bool CreateIn(CWnd& parent, const Rect& area);
    // Shows the active instance's values in every control and enables the controls while
    // there is one.
    void Refresh();

    // The model's box that took over a numeric field, and the spin button beside it.
    CUnitEditBox* BoxFor(int fieldId) const;
    CSpinButton* SpinFor(int fieldId) const;
    // What one spin step adds to a field, in the field's internal unit.
    double SpinUnit(const CUnitEditBox& box) const;

    // Called after the window handled an action of the user.
    void SetChangedHandler(std::function<void()> changed) { changed_ = std::move(changed); }

    void OnEscapeKey() override {}
    void OnPaint(CDeviceContext& dc) override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    LResult WindowProc(Msg msg, WParam w, LParam l) override;

    // Takes over the template's controls: the model's boxes through BindBox, the window's own
    // control classes through Adopt. Called once, when the window is created.
    virtual void BindControls() = 0;
    // Shows the model's values in the controls the window owns (name, check boxes, radio
    // buttons); the boxes, the connection list and the "Parent:" list are the base's.
    virtual void FillControls() = 0;
    // What the user did; the base has already made sure the window shows the active item.
    virtual void OnLeave(int) {}
    virtual void OnClicked(int) {}
    virtual void OnSelChange(int) {}
    // A spin step changed the field's value: stores as leaving the field does.
    virtual void OnSpun(int fieldId) { OnLeave(fieldId); }
    // The value a spin step would give, kept within what the page accepts.
    virtual double LimitSpun(int, double value) const { return value; }
    // For controls whose enabled state does not simply follow the active instance: true,
    // with the state in `enabled`.
    virtual bool FixedEnabled(int, bool&) const { return false; }
    // The list of connections: "Affected Particles:" unless the page says otherwise.
    virtual int ConnectionListId() const { return kIdAffected; }

    // Subclasses the field with the model's box and takes over the spin button beside it.
    void BindBox(CUnitEditBox& box, int fieldId);
    // Tells the owner that an action of the user was handled.
    void Changed()
    {
        if (changed_) changed_();
    }
    // The window shows another item than the page's active one: Refresh before using it.
    bool IsStale() const;
    bool IsRefreshing() const { return refreshing_; }
    std::string NameFieldText() const { return GetDlgItemText(kIdName); }
    bool HasActiveInstance() const { return page_.ActiveInstance() != nullptr; }

private:
    struct BoundField {
        int id;
        CUnitEditBox* box;
        CSpinButton* spin;
    };

    void FillConnectionList();
    void ToggleConnectionAtCaret();
    void FillParentList();
    void ShowParentRow();
    void EnableControls(bool active);
    void OnSpin(int spinId, int step);
    bool HandleCommand(int id, int code);

    CItemPage& page_;
    PageWindowServices services_;
    std::vector<BoundField> fields_;
    const CProjectItem* shownItem_ = nullptr;
    bool refreshing_ = false;
    std::function<void()> changed_;
};

}  // namespace nimbrel
