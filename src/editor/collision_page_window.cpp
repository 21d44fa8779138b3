// The collision page window: its boxes, the name field, the shape and marking buttons and the
// collision colour.
#include "editor/collision_page_window.h"

#include "controls/colour_editor.h"
#include "resources/collision_page.h"

namespace nimbrel {

CCollisionPageWindow::CCollisionPageWindow(CCollisionDetectionPage& page, PageWindowServices services)
    : CPageWindow(kCollisionPageTemplate, page, std::move(services)), collision_(page)
{
}

void CCollisionPageWindow::BindControls()
{
    using P = CCollisionDetectionPage;
    BindBox(collision_.AvoidTimeBox(), P::kAvoidTimeField);
    BindBox(collision_.AvoidStrengthBox(), P::kAvoidStrengthField);
    BindBox(collision_.ElasticityBox(), P::kElasticityField);
    BindBox(collision_.RoughnessBox(), P::kRoughnessField);
    BindBox(collision_.StickinessBox(), P::kStickinessField);
    for (int axis = 0; axis < 3; ++axis) {
        BindBox(collision_.PositionBox(axis), P::kPositionXField + axis);
        BindBox(collision_.RotationBox(axis), P::kHeadingField + axis);
        BindBox(collision_.SizeBox(axis), P::kSizeXField + axis);
    }
    swatch_ = Adopt(std::make_unique<CSwatch>(), P::kColorSwatch);
}

void CCollisionPageWindow::FillControls()
{
    collision_.FillFromItem();
    SetDlgItemText(kIdName, collision_.NameText());
    CheckDlgButton(CCollisionDetectionPage::kColorEveryCollisionCheck, collision_.ColorEveryCollisionChecked());
    // The box is the only shape.
    CheckDlgButton(CCollisionDetectionPage::kBoxButton, collision_.ActiveCollision() != nullptr);
    if (swatch_) swatch_->SetColour(collision_.SwatchColour());
}

void CCollisionPageWindow::OnLeave(int id)
{
    if (!collision_.ActiveCollision()) return;
    collision_.SetNameText(NameFieldText());
    collision_.LeaveField(id);
}

void CCollisionPageWindow::OnClicked(int id)
{
    if (!collision_.ActiveCollision()) return;
    collision_.SetNameText(NameFieldText());
    switch (id) {
    case CCollisionDetectionPage::kColorEveryCollisionCheck:
        collision_.ClickColorEveryCollision(IsDlgButtonChecked(id) != 0);
        break;
    case CCollisionDetectionPage::kBoxButton:
        collision_.ClickBoxButton();
        break;
    case CCollisionDetectionPage::kColorButton:
        ChooseColour();
        break;
    default:
        break;
    }
}

void CCollisionPageWindow::ChooseColour()
{
    const CCollisionDetection* box = collision_.ActiveCollision();
    if (!box) return;
    const uint32_t old = box->Box().CollisionColour();
    uint32_t colour = old;
    const bool ok = PickColour(*this, colour);
    // The dialog's alpha cannot be edited; the fourth channel stays exactly as it was.
    collision_.ColorDialogEnded(ok, RGBOf(colour) | (old & 0xFF000000u));
    if (swatch_) swatch_->SetColour(collision_.SwatchColour());
}

}  // namespace nimbrel
