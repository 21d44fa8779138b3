// CDeathWishPage: the page model of the death wish controllers (dialog 123, type
// "Death Wish"). It creates and removes death wish items with their actors and registry
// entries, binds its edit boxes and method buttons to the active item, and stores the page
// into the item as leaving a field or clicking a method does.
#pragma once

#include <string>

#include "controls/unit_edit_box.h"
#include "editor/controller_page.h"
#include "editor/death_wish_item.h"

namespace nimbrel {

class CDeathWishPage : public CControllerPage {
public:
    static constexpr int kTemplate = 123;
    enum Control : int {
        kNameField = 1029,
        kAffectedParticlesList = 1060,
        kAgeButton = 1036,
        kCollisionAgeButton = 1038,
        kTooSlowButton = 1040,
        kTooFastButton = 1042,
        kDeathValueField = 1017,
        kPreDeathDurationField = 1034,
        kProbabilityField = 1035,
    };
    // The range the death value must lie in when the page is stored.
    static constexpr double kMinDeathValue = 0.0;
    static constexpr double kMaxDeathValue = 1e308;

    enum class StoreResult {
        kStored,
        kNoInstance,            // no active item: nothing to store into
        kDeathValueOutOfRange,  // nothing stored and the death value is back at its last
                                // accepted value; the window shows the range message and
                                // returns the focus to "Death Value:"
    };

    CDeathWishPage();
    ~CDeathWishPage() override;

    std::string GetTypeName() const override { return "Death Wish"; }

    // The page's controls as the window shows them.
    CUnitEditBox& DeathValueBox() { return deathValue_; }
    CTimeEditBox& PreDeathDurationBox() { return preDeath_; }
    CPercentEditBox& ProbabilityBox() { return probability_; }
    const std::string& NameText() const { return nameText_; }
    void SetNameText(const std::string& text) { nameText_ = text; }
    // The radio button that is checked: one of the four method buttons.
    int CheckedMethodButton() const { return checkedButton_; }
    // The controls take input only while an item is active.
    bool ControlsEnabled() const { return ActiveDeathWish() != nullptr; }

    // Shows the active item's values in every control.
    void FillFromItem() override;
    // Leaving any field or the list: stores the page into the item (method, name, then Apply
    // at the world's time), provided the death value lies in its range.
    StoreResult LeaveField(int control);
    // Clicking a method button checks it, then stores the page (a control that is no method
    // button leaves the checked one as it is).
    StoreResult ClickMethod(int control);

    // The method of a radio button's control id, -1 for any other control; and back.
    static int32_t MethodOfButton(int control);
    static int ButtonOfMethod(int32_t method);

    CDeathWish* ActiveDeathWish() const;

protected:
    std::unique_ptr<CProjectItem> ConstructItem() override;
    bool UsesInstanceRegistry() const override { return true; }
    void BindActive() override { Bind(ActiveDeathWish()); }

private:
    void Bind(CDeathWish* deathWish);
    StoreResult Store();

    CUnitEditBox deathValue_;
    CTimeEditBox preDeath_;
    CPercentEditBox probability_;
    std::string nameText_;
    int checkedButton_ = kAgeButton;
    // The death value of the last bind or store, put back when a store is refused.
    double acceptedDeathValue_ = 1.0;
};

}  // namespace nimbrel
