// The wind page window: its boxes and the name field, stored as each field is left.
#include "editor/wind_page_window.h"

#include "resources/wind_page.h"

namespace nimbrel {

CWindPageWindow::CWindPageWindow(CWindPage& page, PageWindowServices services)
    : CPageWindow(kWindPageTemplate, page, std::move(services)), wind_(page)
{
}

void CWindPageWindow::BindControls()
{
    for (int axis = 0; axis < 3; ++axis) {
        BindBox(wind_.PositionBox(axis), CWindPage::kPositionXField + axis);
        BindBox(wind_.RotationBox(axis), CWindPage::kHeadingField + axis);
    }
    BindBox(wind_.BoundingRadiusBox(), CWindPage::kBoundingRadiusField);
    BindBox(wind_.FalloffBox(), CWindPage::kRadiusFalloffField);
    BindBox(wind_.StrengthBox(), CWindPage::kStrengthField);
    BindBox(wind_.TurbulenceBox(), CWindPage::kTurbulenceField);
    BindBox(wind_.SwirlStrengthBox(), CWindPage::kSwirlStrengthField);
    BindBox(wind_.InwardStrengthBox(), CWindPage::kInwardStrengthField);
}

void CWindPageWindow::FillControls()
{
    wind_.FillFromItem();
    SetDlgItemText(kIdName, wind_.NameText());
}

void CWindPageWindow::OnLeave(int id)
{
    if (!wind_.ActiveWind()) return;
    wind_.SetNameText(NameFieldText());
    wind_.LeaveField(id);
}

}  // namespace nimbrel
