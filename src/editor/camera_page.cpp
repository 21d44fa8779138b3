// CCameraPage: binding the active camera to the page's boxes and manipulators, the host item
// lists, and storing the page into the camera.
#include "editor/camera_page.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/ui_context.h"
#include "editor/camera_item.h"
#include "resources/camera_page.h"
#include "preview/manipulators.h"
#include "project/layout_items.h"
#include "project/view_options.h"

namespace nimbrel {

CCameraPage::CCameraPage(const CViewOptions* options) : CItemPage(kTemplate), options_(options)
{
    zoom_.SetRange(CUnitEditBox::ClampMin, CCamera::kMinZoom, 0.0);

    auto move = std::make_unique<CMoveManipulator>();
    move->value1 = &position_[0];
    move->value2 = &position_[1];
    move->value3 = &position_[2];
    auto rotate = std::make_unique<CRotateManipulator>();
    rotate->value1 = &rotation_[0];
    rotate->value2 = &rotation_[1];
    rotate->value3 = &rotation_[2];
    rotate->step = kRotateStep;
    auto zoom = std::make_unique<CValueManipulator>();
    zoom->value1 = &zoom_;
    zoom->step = kZoomStep;
    AddManipulator("Move", std::move(move));
    AddManipulator("Rotate", std::move(rotate));
    AddManipulator("Zoom", std::move(zoom));
    SetManipulator("Move");

    choices_.push_back({"(none)", nullptr});
}

CCameraPage::~CCameraPage() { Bind(nullptr); }

double CCameraPage::GridSpacing() const { return options_ ? options_->gridSpacing : 1.0; }

std::unique_ptr<CProjectItem> CCameraPage::ConstructItem()
{
    auto camera = std::make_unique<CCamera>();
    camera->SetIconScale(options_ ? &options_->gridSpacing : nullptr);
    return camera;
}

CCamera* CCameraPage::ActiveCamera() const { return dynamic_cast<CCamera*>(ActiveInstance()); }

void CCameraPage::Bind(CCamera* camera)
{
    // Steps are set at every bind: the grid spacing may have changed since.
    if (auto* e = Manipulators().FindByName("Move")) e->object->step = 0.01 * GridSpacing();
    if (auto* e = Manipulators().FindByName("Rotate")) e->object->step = kRotateStep;
    if (auto* e = Manipulators().FindByName("Zoom")) e->object->step = kZoomStep;

    AttachVector(position_, camera ? &camera->Position() : nullptr);
    AttachVector(rotation_, camera ? &camera->Rotation() : nullptr);
    zoom_.AttachValue(camera ? &camera->Zoom() : nullptr);
}

CProjectItem* CCameraPage::SetActiveInstance(const std::string& name)
{
    CProjectItem* item = CItemPage::SetActiveInstance(name);
    CCamera* camera = ActiveCamera();
    Bind(camera);
    FillFromItem();
    if (camera) PostNotify(NM_SHOW_VIEW_SOURCE, &camera->View());
    return item;
}

int CCameraPage::RegisterAllDrawables(const DrawContext& context)
{
    int count = 0;
    for (auto& e : Instances()) {
        if (context.currentView && e.object->ViewSource() == context.currentView) continue;
        const unsigned flags = (e.object == ActiveInstance() && context.currentPage) ? kDrawActive : 0u;
        count += e.object->RegisterDrawables(context.list, context.options, flags);
    }
    return count;
}

int CCameraPage::RowOf(HostItemID item) const
{
    if (!item) return 0;
    for (size_t i = 1; i < choices_.size(); ++i)
        if (choices_[i].item == item) return static_cast<int>(i);
    return 0;
}

void CCameraPage::FillHostLists()
{
    choices_.clear();
    choices_.push_back({"(none)", nullptr});
    for (const auto& entry : LayoutItemList) choices_.push_back({entry.name, entry.object});
    FillFromItem();
}

void CCameraPage::FillFromItem()
{
    for (auto& box : position_) box.UpdateDisplay();
    for (auto& box : rotation_) box.UpdateDisplay();
    zoom_.UpdateDisplay();
    const CCamera* camera = ActiveCamera();
    nameText_ = camera ? camera->Name() : std::string();
    parallel_ = camera && camera->Projection() == kProjectionParallel;
    parentRow_ = camera ? RowOf(camera->Parent()) : 0;
    targetRow_ = camera ? RowOf(camera->Target()) : 0;
}

void CCameraPage::StoreToItem()
{
    CCamera* camera = ActiveCamera();
    if (!camera) return;
    RenameInstance(*camera, nameText_);
    camera->SetProjection(parallel_ ? kProjectionParallel : kProjectionPerspective);
    camera->Apply(WorldTime());
}

void CCameraPage::LeaveNumericField()
{
    if (!ActiveCamera()) return;
    StoreToItem();
    Notify(NM_ITEM_CHANGED);
}

void CCameraPage::LeaveNameField() { StoreToItem(); }

void CCameraPage::ClickProjection(bool parallel)
{
    if (!ActiveCamera()) return;
    parallel_ = parallel;
    StoreToItem();
}

void CCameraPage::SelectParentRow(int row)
{
    CCamera* camera = ActiveCamera();
    if (!camera || row < 0 || row >= static_cast<int>(choices_.size())) return;
    parentRow_ = row;
    camera->SetParent(choices_[row].item);
    StoreToItem();
    Notify(NM_ITEM_CHANGED);
}

void CCameraPage::SelectTargetRow(int row)
{
    CCamera* camera = ActiveCamera();
    if (!camera || row < 0 || row >= static_cast<int>(choices_.size())) return;
    targetRow_ = row;
    camera->SetTarget(choices_[row].item);
    StoreToItem();
    Notify(NM_ITEM_CHANGED);
}

// ---- CCameraPageWindow ----

CCameraPageWindow::CCameraPageWindow(CCameraPage& page) : CPageDialog(resources::kCameraPage), page_(page) {}

CCameraPageWindow::~CCameraPageWindow() { DestroyWindow(); }

bool CCameraPageWindow::OnInitDialog()
{
    for (int axis = 0; axis < 3; ++axis) {
        page_.PositionBox(axis).SubclassDlgItem(CCameraPage::kIdPositionX + axis, *this);
        page_.RotationBox(axis).SubclassDlgItem(CCameraPage::kIdHeading + axis, *this);
    }
    page_.ZoomBox().SubclassDlgItem(CCameraPage::kIdZoom, *this);
    page_.FillHostLists();
    for (const int id : {CCameraPage::kIdParent, CCameraPage::kIdTarget}) {
        auto* list = Item<CListBox>(id);
        if (!list) continue;
        int widest = 0;
        for (const auto& choice : page_.HostChoices()) {
            const int row = list->InsertString(-1, choice.name);
            list->SetItemData(row, reinterpret_cast<std::uintptr_t>(choice.item));
            widest = std::max(widest, TextWidth(choice.name) + 8 * DialogScale());
        }
        list->SetHorizontalExtent(widest);
    }
    UpdateFromModel();
    return false;
}

void CCameraPageWindow::OnDestroy()
{
    // The boxes belong to the page and outlive this window; they let go of their controls.
    for (int axis = 0; axis < 3; ++axis) {
        page_.PositionBox(axis).DestroyWindow();
        page_.RotationBox(axis).DestroyWindow();
    }
    page_.ZoomBox().DestroyWindow();
}

void CCameraPageWindow::UpdateFromModel()
{
    if (!IsWindow()) return;
    const bool enabled = page_.ControlsEnabled();
    CWnd* focus = GetContext() ? GetContext()->GetFocus() : nullptr;
    if (auto* name = GetDlgItem(CCameraPage::kIdName)) {
        if (name != focus && name->GetWindowText() != page_.NameText()) name->SetWindowText(page_.NameText());
    }
    CheckRadioButton(CCameraPage::kIdPerspective, CCameraPage::kIdParallel,
                     page_.ParallelSelected() ? CCameraPage::kIdParallel : CCameraPage::kIdPerspective);
    if (auto* list = Item<CListBox>(CCameraPage::kIdParent))
        if (list->GetCurSel() != page_.ParentSelection()) list->SetCurSel(page_.ParentSelection());
    if (auto* list = Item<CListBox>(CCameraPage::kIdTarget))
        if (list->GetCurSel() != page_.TargetSelection()) list->SetCurSel(page_.TargetSelection());
    for (CWnd* c : GetChildren())
        if (c->GetDlgCtrlID() != kIdStatic) c->EnableWindow(enabled);
}

bool CCameraPageWindow::OnCommand(int id, int code)
{
    bool handled = true;
    if (id == CCameraPage::kIdName && code == kNotifyKillFocus) {
        page_.SetNameText(GetDlgItemText(id));
        page_.LeaveNameField();
    } else if (code == kNotifyKillFocus &&
               ((id >= CCameraPage::kIdPositionX && id < CCameraPage::kIdPositionX + 3) ||
                (id >= CCameraPage::kIdHeading && id < CCameraPage::kIdHeading + 3) || id == CCameraPage::kIdZoom)) {
        page_.LeaveNumericField();
    } else if ((id == CCameraPage::kIdPerspective || id == CCameraPage::kIdParallel) && code == kNotifyClicked) {
        page_.ClickProjection(id == CCameraPage::kIdParallel);
    } else if (id == CCameraPage::kIdParent && code == kNotifySelChange) {
        page_.SelectParentRow(Item<CListBox>(id)->GetCurSel());
    } else if (id == CCameraPage::kIdTarget && code == kNotifySelChange) {
        page_.SelectTargetRow(Item<CListBox>(id)->GetCurSel());
    } else {
        handled = CPageDialog::OnCommand(id, code);
    }
    if (handled) Changed();
    return handled;
}

}  // namespace nimbrel
