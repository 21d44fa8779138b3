// The death wish page window: boxes, the method buttons and the death value's range message.
#include "editor/death_wish_page_window.h"

#include <algorithm>

#include "platform/ui/dialog_data.h"
#include "resources/death_wish_page.h"

namespace nimbrel {

namespace {

constexpr int kMethodButtons[] = {CDeathWishPage::kAgeButton, CDeathWishPage::kCollisionAgeButton,
                                  CDeathWishPage::kTooSlowButton, CDeathWishPage::kTooFastButton};

}  // namespace

CDeathWishPageWindow::CDeathWishPageWindow(CDeathWishPage& page, PageWindowServices services)
    : CPageWindow(kDeathWishPageTemplate, page, std::move(services)), deathWish_(page)
{
}

void CDeathWishPageWindow::BindControls()
{
    BindBox(deathWish_.DeathValueBox(), CDeathWishPage::kDeathValueField);
    BindBox(deathWish_.PreDeathDurationBox(), CDeathWishPage::kPreDeathDurationField);
    BindBox(deathWish_.ProbabilityBox(), CDeathWishPage::kProbabilityField);
}

void CDeathWishPageWindow::FillControls()
{
    deathWish_.FillFromItem();
    SetDlgItemText(kIdName, deathWish_.NameText());
    CheckRadioButton(CDeathWishPage::kAgeButton, CDeathWishPage::kTooFastButton, deathWish_.CheckedMethodButton());
}

void CDeathWishPageWindow::AfterStore(CDeathWishPage::StoreResult result, double refused)
{
    if (result != CDeathWishPage::StoreResult::kDeathValueOutOfRange) return;
    CheckRealRange(*this, CDeathWishPage::kDeathValueField, refused, CDeathWishPage::kMinDeathValue,
                   CDeathWishPage::kMaxDeathValue);
}

void CDeathWishPageWindow::OnLeave(int id)
{
    if (!deathWish_.ActiveDeathWish()) return;
    deathWish_.SetNameText(NameFieldText());
    const double value = deathWish_.DeathValueBox().GetValue();
    AfterStore(deathWish_.LeaveField(id), value);
}

void CDeathWishPageWindow::OnClicked(int id)
{
    if (std::find(std::begin(kMethodButtons), std::end(kMethodButtons), id) == std::end(kMethodButtons)) return;
    deathWish_.SetNameText(NameFieldText());
    const double value = deathWish_.DeathValueBox().GetValue();
    AfterStore(deathWish_.ClickMethod(id), value);
    CheckRadioButton(CDeathWishPage::kAgeButton, CDeathWishPage::kTooFastButton, deathWish_.CheckedMethodButton());
}

double CDeathWishPageWindow::LimitSpun(int fieldId, double value) const
{
    if (fieldId != CDeathWishPage::kDeathValueField) return value;
    return std::clamp(value, CDeathWishPage::kMinDeathValue, CDeathWishPage::kMaxDeathValue);
}

}  // namespace nimbrel
