// Death wish page model: binding, the method buttons, the death value's range check and
// storing the page into the item.
#include "editor/death_wish_page.h"

namespace nimbrel {

CDeathWishPage::CDeathWishPage() : CControllerPage(kTemplate) {}

CDeathWishPage::~CDeathWishPage() { Bind(nullptr); }

std::unique_ptr<CProjectItem> CDeathWishPage::ConstructItem() { return std::make_unique<CDeathWish>(); }

CDeathWish* CDeathWishPage::ActiveDeathWish() const { return static_cast<CDeathWish*>(ActiveInstance()); }

int32_t CDeathWishPage::MethodOfButton(int control)
{
    switch (control) {
    case kAgeButton: return kDeathByAge;
    case kCollisionAgeButton: return kDeathByCollisionAge;
    case kTooSlowButton: return kDeathBySlowness;
    case kTooFastButton: return kDeathByQuickness;
    default: return -1;
    }
}

int CDeathWishPage::ButtonOfMethod(int32_t method)
{
    switch (method) {
    case kDeathByCollisionAge: return kCollisionAgeButton;
    case kDeathBySlowness: return kTooSlowButton;
    case kDeathByQuickness: return kTooFastButton;
    default: return kAgeButton;
    }
}

void CDeathWishPage::Bind(CDeathWish* d)
{
    CDeathActor* a = d ? &d->Actor() : nullptr;
    deathValue_.AttachValue(a ? &a->DeathValue() : nullptr);
    preDeath_.AttachValue(a ? &a->PreDeathDuration() : nullptr);
    probability_.AttachValue(a ? &a->Probability() : nullptr);
    if (a) acceptedDeathValue_ = a->DeathValue();
}

void CDeathWishPage::FillFromItem()
{
    deathValue_.UpdateDisplay();
    preDeath_.UpdateDisplay();
    probability_.UpdateDisplay();
    const CDeathWish* d = ActiveDeathWish();
    nameText_ = d ? InstanceNameOf(*d) : std::string();
    checkedButton_ = ButtonOfMethod(d ? d->Actor().Method() : kDeathByAge);
}

CDeathWishPage::StoreResult CDeathWishPage::Store()
{
    CDeathWish* d = ActiveDeathWish();
    if (!d) return StoreResult::kNoInstance;
    CDeathActor& a = d->Actor();
    // Written so that NaN fails as well.
    if (!(a.DeathValue() >= kMinDeathValue && a.DeathValue() <= kMaxDeathValue)) {
        deathValue_.SetValue(acceptedDeathValue_);
        return StoreResult::kDeathValueOutOfRange;
    }
    acceptedDeathValue_ = a.DeathValue();
    a.SetMethod(MethodOfButton(checkedButton_));
    RenameInstance(*d, nameText_);
    return StoreResult::kStored;
}

CDeathWishPage::StoreResult CDeathWishPage::LeaveField(int) { return Store(); }

CDeathWishPage::StoreResult CDeathWishPage::ClickMethod(int control)
{
    if (!ActiveDeathWish()) return StoreResult::kNoInstance;
    if (MethodOfButton(control) >= 0) checkedButton_ = control;
    return Store();
}

}  // namespace nimbrel
