// CDeathWishPageWindow: the window of the "Death Wish" page (dialog 123): name, connections,
// the method of death and its death value, pre-death duration and probability. A death value
// outside its range is refused with the standard range message and the focus goes back to it.
#pragma once

#include "editor/death_wish_page.h"
#include "editor/page_window.h"

namespace nimbrel {

class CDeathWishPageWindow : public CPageWindow {
public:
    CDeathWishPageWindow(CDeathWishPage& page, PageWindowServices services = {});

protected:
    void BindControls() override;
    void FillControls() override;
    void OnLeave(int id) override;
    void OnClicked(int id) override;
    // Spinning holds the death value inside its range instead of refusing it.
    double LimitSpun(int fieldId, double value) const override;

private:
    // Shows the refusal of `refused` when the store reported one.
    void AfterStore(CDeathWishPage::StoreResult result, double refused);

    CDeathWishPage& deathWish_;
};

}  // namespace nimbrel
