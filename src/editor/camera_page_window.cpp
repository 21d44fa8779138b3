// The camera page window: its boxes, the host item lists, the projection and the name.
#include "editor/camera_page_window.h"

#include <algorithm>
#include <cstdint>

#include "platform/ui/list_box.h"
#include "resources/camera_page.h"

namespace nimbrel {

CCameraPageWindow::CCameraPageWindow(CCameraPage& page, PageWindowServices services)
    : CPageWindow(resources::kCameraPage, page, std::move(services)), camera_(page)
{
}

void CCameraPageWindow::BindControls()
{
    for (int axis = 0; axis < 3; ++axis) {
        BindBox(camera_.PositionBox(axis), CCameraPage::kIdPositionX + axis);
        BindBox(camera_.RotationBox(axis), CCameraPage::kIdHeading + axis);
    }
    BindBox(camera_.ZoomBox(), CCameraPage::kIdZoom);
    // Both lists: "(none)", then the host's items, as they are when the window is made.
    camera_.FillHostLists();
    for (const int id : {CCameraPage::kIdParent, CCameraPage::kIdTarget}) {
        auto* list = Item<CListBox>(id);
        if (!list) continue;
        int widest = 0;
        for (const auto& choice : camera_.HostChoices()) {
            const int row = list->InsertString(-1, choice.name);
            list->SetItemData(row, reinterpret_cast<std::uintptr_t>(choice.item));
            widest = std::max(widest, TextWidth(choice.name) + 8 * DialogScale());
        }
        list->SetHorizontalExtent(widest);
    }
}

void CCameraPageWindow::FillControls()
{
    camera_.FillFromItem();
    SetDlgItemText(kIdName, camera_.NameText());
    CheckRadioButton(CCameraPage::kIdPerspective, CCameraPage::kIdParallel,
                     camera_.ParallelSelected() ? CCameraPage::kIdParallel : CCameraPage::kIdPerspective);
    if (auto* list = Item<CListBox>(CCameraPage::kIdParent)) list->SetCurSel(camera_.ParentSelection());
    if (auto* list = Item<CListBox>(CCameraPage::kIdTarget)) list->SetCurSel(camera_.TargetSelection());
}

void CCameraPageWindow::OnLeave(int id)
{
    if (!camera_.ActiveCamera()) return;
    camera_.SetNameText(NameFieldText());
    if (id == kIdName) {
        camera_.LeaveNameField();
        // Renaming may have made the name unique.
        SetDlgItemText(kIdName, camera_.NameText());
    } else if (BoxFor(id)) {
        camera_.LeaveNumericField();
    }
}

void CCameraPageWindow::OnClicked(int id)
{
    if (!camera_.ActiveCamera() || (id != CCameraPage::kIdPerspective && id != CCameraPage::kIdParallel)) return;
    camera_.SetNameText(NameFieldText());
    camera_.ClickProjection(id == CCameraPage::kIdParallel);
}

void CCameraPageWindow::OnSelChange(int id)
{
    auto* list = Item<CListBox>(id);
    if (!camera_.ActiveCamera() || !list) return;
    camera_.SetNameText(NameFieldText());
    if (id == CCameraPage::kIdParent) camera_.SelectParentRow(list->GetCurSel());
    if (id == CCameraPage::kIdTarget) camera_.SelectTargetRow(list->GetCurSel());
}

}  // namespace nimbrel
