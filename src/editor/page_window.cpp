// The page window base: binding the model's boxes and spin buttons, the connection and parent
// lists, enabling, and routing the user's actions to the page.
#include "editor/page_window.h"

#include <algorithm>
#include <numbers>

#include "editor/placed_controller_page.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/list_box.h"
#include "project/manipulator.h"
#include "resources/dialog_parts.h"
#include "simulation/simulation_world.h"

namespace nimbrel {

namespace {

// Spin steps of fields that no mouse mode moves: a tenth of a degree for angles, one particle
// per second for rates, a hundredth of the grid spacing for lengths, else a hundredth of the
// internal unit (1 % of a fraction, 0.01 s, 0.01 N, 0.01 m/s).
constexpr double kAngleSpinUnit = std::numbers::pi / 1800.0;
constexpr double kRateSpinUnit = 1.0;
constexpr double kSpinUnitFactor = 0.01;

}  // namespace

CPageWindow::CPageWindow(const DialogTemplate& tmpl, CItemPage& page, PageWindowServices services)
    : CEditorDialog(tmpl), page_(page), services_(std::move(services))
{
}

CPageWindow::~CPageWindow() { DestroyWindow(); }

bool CPageWindow::CreateIn(CWnd& parent, const Rect& area)
{
    if (!Create(parent)) return false;
    MoveWindow(area);
    return true;
}

bool CPageWindow::OnInitDialog()
{
    TakeOverPushButtons();
    BindControls();
    if (GetDlgItem(kIdParent)) FillParentList();
    Refresh();
    return false;
}

void CPageWindow::BindBox(CUnitEditBox& box, int fieldId)
{
    if (!box.SubclassDlgItem(fieldId, *this)) return;
    CSpinButton* spin = Adopt(std::make_unique<CSpinButton>(), SpinIdOf(fieldId));
    fields_.push_back({fieldId, &box, spin});
}

CUnitEditBox* CPageWindow::BoxFor(int fieldId) const
{
    for (const BoundField& f : fields_)
        if (f.id == fieldId) return f.box;
    return nullptr;
}

CSpinButton* CPageWindow::SpinFor(int fieldId) const
{
    for (const BoundField& f : fields_)
        if (f.id == fieldId) return f.spin;
    return nullptr;
}

double CPageWindow::SpinUnit(const CUnitEditBox& box) const
{
    // A field that a mouse mode moves steps as one pixel of a preview drag moves it.
    for (const auto& mode : page_.Manipulators()) {
        const CManipulator* m = mode.object;
        if (m && (m->value1 == &box || m->value2 == &box || m->value3 == &box)) return m->step;
    }
    if (dynamic_cast<const COrientationEditBox*>(&box)) return kAngleSpinUnit;
    if (dynamic_cast<const CParticleRateEditBox*>(&box)) return kRateSpinUnit;
    if (dynamic_cast<const CLengthEditBox*>(&box)) {
        const double spacing = page_.World() ? page_.World()->GridSpacing() : 1.0;
        return kSpinUnitFactor * spacing;
    }
    return kSpinUnitFactor;
}

void CPageWindow::Refresh()
{
    if (!IsWindow()) return;
    refreshing_ = true;
    FillControls();
    FillConnectionList();
    if (GetDlgItem(kIdParent)) ShowParentRow();
    EnableControls(HasActiveInstance());
    shownItem_ = page_.ActiveInstance();
    refreshing_ = false;
}

bool CPageWindow::IsStale() const
{
    return page_.ActiveInstance() != shownItem_;
}

void CPageWindow::EnableControls(bool active)
{
    for (CWnd* c : GetChildren()) {
        const int id = c->GetDlgCtrlID();
        bool enabled = active;
        const int field = id - kSpinIdOffset;
        // A spin button follows its field.
        if (SpinFor(field) == c) {
            if (!FixedEnabled(field, enabled)) enabled = active;
        } else if (!FixedEnabled(id, enabled)) {
            enabled = active;
        }
        c->EnableWindow(enabled);
    }
}

void CPageWindow::FillConnectionList()
{
    auto* list = Item<CListBox>(ConnectionListId());
    if (!list) return;
    list->ResetContent();
    int widest = 0;
    for (const ConnectionEntry& e : page_.FillConnectionList()) {
        const int index = list->AddString(e.name);
        list->SetItemDataPtr(index, e.group);
        list->SetSel(index, e.selected);
        widest = std::max(widest, TextWidth(e.name));
    }
    list->SetHorizontalExtent(widest);
}

void CPageWindow::ToggleConnectionAtCaret()
{
    auto* list = Item<CListBox>(ConnectionListId());
    if (!list) return;
    const int caret = list->GetCaretIndex();
    auto* other = static_cast<CProjectItem*>(list->GetItemDataPtr(caret));
    if (other) page_.ToggleConnection(*other, list->GetSel(caret));
}

void CPageWindow::FillParentList()
{
    auto* placed = dynamic_cast<CPlacedControllerPage*>(&page_);
    auto* combo = Item<CComboBox>(kIdParent);
    if (!placed || !combo) return;
    placed->FillHostLists();
    combo->ResetContent();
    for (const auto& choice : placed->HostChoices()) combo->AddString(choice.name);
}

void CPageWindow::ShowParentRow()
{
    auto* placed = dynamic_cast<CPlacedControllerPage*>(&page_);
    auto* combo = Item<CComboBox>(kIdParent);
    if (!placed || !combo) return;
    combo->SetCurSel(placed->ParentSelection());
}

bool CPageWindow::OnCommand(int id, int code)
{
    if (refreshing_) return true;
    const bool userAction = code == kNotifyKillFocus || code == kNotifyClicked || code == kNotifySelChange;
    const bool handled = HandleCommand(id, code);
    if (userAction) Changed();
    return handled;
}

bool CPageWindow::HandleCommand(int id, int code)
{
    if (code == kNotifyKillFocus) {
        // A field the window shows for another item would store into the wrong one.
        if (IsStale()) Refresh();
        OnLeave(id);
        return true;
    }
    if (code == kNotifyClicked || code == kNotifySelChange) {
        // A click on a control that showed another item's state is dropped.
        if (IsStale()) {
            Refresh();
            return true;
        }
        auto* placed = dynamic_cast<CPlacedControllerPage*>(&page_);
        if (code == kNotifyClicked) {
            OnClicked(id);
        } else if (id == ConnectionListId()) {
            ToggleConnectionAtCaret();
        } else if (id == kIdParent && placed) {
            if (auto* combo = Item<CComboBox>(kIdParent)) placed->SelectParentRow(combo->GetCurSel());
        } else {
            OnSelChange(id);
        }
        return true;
    }
    return CEditorDialog::OnCommand(id, code);
}

void CPageWindow::OnPaint(CDeviceContext& dc)
{
    // The project may have been replaced behind the window (a load while a dialog is open):
    // show what the page holds before anything is drawn from it.
    if (IsStale()) Refresh();
    CEditorDialog::OnPaint(dc);
}

LResult CPageWindow::WindowProc(Msg msg, WParam w, LParam l)
{
    if (msg == NM_SPIN) {
        OnSpin(static_cast<int>(w), static_cast<int>(l));
        return 0;
    }
    return CEditorDialog::WindowProc(msg, w, l);
}

void CPageWindow::OnSpin(int spinId, int step)
{
    if (refreshing_) return;
    if (IsStale()) Refresh();
    const int fieldId = spinId - kSpinIdOffset;
    CUnitEditBox* box = BoxFor(fieldId);
    if (!box || !box->IsAttached() || !box->IsEnabledInTree()) return;
    const double value = LimitSpun(fieldId, box->GetValue() + step * SpinUnit(*box));
    box->SetValue(value);
    OnSpun(fieldId);
    Changed();
}

}  // namespace nimbrel
