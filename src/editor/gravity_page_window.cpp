// The gravity page window: its boxes and the name field, stored as each field is left.
#include "editor/gravity_page_window.h"

#include "resources/gravity_page.h"

namespace nimbrel {

CGravityPageWindow::CGravityPageWindow(CGravityPage& page, PageWindowServices services)
    : CPageWindow(kGravityPageTemplate, page, std::move(services)), gravity_(page)
{
}

void CGravityPageWindow::BindControls()
{
    for (int axis = 0; axis < 3; ++axis) BindBox(gravity_.RotationBox(axis), CGravityPage::kHeadingField + axis);
    BindBox(gravity_.StrengthBox(), CGravityPage::kStrengthField);
    BindBox(gravity_.BoundingRadiusBox(), CGravityPage::kBoundingRadiusField);
}

void CGravityPageWindow::FillControls()
{
    gravity_.FillFromItem();
    SetDlgItemText(kIdName, gravity_.NameText());
}

void CGravityPageWindow::OnLeave(int id)
{
    if (!gravity_.ActiveGravity()) return;
    gravity_.SetNameText(NameFieldText());
    gravity_.LeaveField(id);
    if (id == kIdName) SetDlgItemText(kIdName, gravity_.NameText());
}

}  // namespace nimbrel
