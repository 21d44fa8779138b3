// The fountain page window: its boxes, the name field and the shape button.
#include "editor/fountain_emitter_page_window.h"

#include "resources/fountain_emitter_page.h"

namespace nimbrel {

CFountainPageWindow::CFountainPageWindow(CFountainPage& page, PageWindowServices services)
    : CPageWindow(kFountainEmitterPageTemplate, page, std::move(services)), fountain_(page)
{
}

CFountainPage::CommitCause CFountainPageWindow::CauseOf(int id)
{
    const bool vector = (id >= CFountainPage::kIdPositionX && id < CFountainPage::kIdPositionX + 3) ||
                        (id >= CFountainPage::kIdHeading && id < CFountainPage::kIdHeading + 3) ||
                        (id >= CFountainPage::kIdSizeX && id < CFountainPage::kIdSizeX + 3);
    if (vector || id == CFountainPage::kIdMinSpread || id == CFountainPage::kIdMaxSpread)
        return CFountainPage::CommitCause::kPlacement;
    if (id == CFountainPage::kIdEllipse) return CFountainPage::CommitCause::kShape;
    return CFountainPage::CommitCause::kOther;
}

void CFountainPageWindow::BindControls()
{
    BindBox(fountain_.MinSpeedBox(), CFountainPage::kIdMinSpeed);
    BindBox(fountain_.MaxSpeedBox(), CFountainPage::kIdMaxSpeed);
    BindBox(fountain_.BirthRateBox(), CFountainPage::kIdBirthRate);
    BindBox(fountain_.MinSpreadBox(), CFountainPage::kIdMinSpread);
    BindBox(fountain_.MaxSpreadBox(), CFountainPage::kIdMaxSpread);
    for (int axis = 0; axis < 3; ++axis) {
        BindBox(fountain_.PositionBox(axis), CFountainPage::kIdPositionX + axis);
        BindBox(fountain_.RotationBox(axis), CFountainPage::kIdHeading + axis);
        BindBox(fountain_.SizeBox(axis), CFountainPage::kIdSizeX + axis);
    }
}

void CFountainPageWindow::FillControls()
{
    for (int axis = 0; axis < 3; ++axis) {
        fountain_.PositionBox(axis).UpdateDisplay();
        fountain_.RotationBox(axis).UpdateDisplay();
        fountain_.SizeBox(axis).UpdateDisplay();
    }
    fountain_.MinSpeedBox().UpdateDisplay();
    fountain_.MaxSpeedBox().UpdateDisplay();
    fountain_.BirthRateBox().UpdateDisplay();
    fountain_.MinSpreadBox().UpdateDisplay();
    fountain_.MaxSpreadBox().UpdateDisplay();
    const CFountainEmitterItem* item = fountain_.ActiveFountain();
    SetDlgItemText(kIdName, item ? fountain_.InstanceNameOf(*item) : std::string());
    // Ellipse is the only source shape.
    CheckDlgButton(CFountainPage::kIdEllipse, item != nullptr);
}

void CFountainPageWindow::OnLeave(int id)
{
    if (!fountain_.ActiveFountain()) return;
    fountain_.Commit(NameFieldText(), CauseOf(id));
}

void CFountainPageWindow::OnClicked(int id)
{
    if (id != CFountainPage::kIdEllipse || !fountain_.ActiveFountain()) return;
    fountain_.Commit(NameFieldText(), CFountainPage::CommitCause::kShape);
}

}  // namespace nimbrel
