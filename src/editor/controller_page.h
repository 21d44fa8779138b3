// CControllerPage: the base of the pages that edit their active instance through boxes and
// mouse modes (cameras, the controllers and the shader). Making an instance active binds the
// page to it and shows its values; registering draws the instances the page shows, the
// active one (on the page shown) flagged with the highlight of the chosen mouse mode.
#pragma once

#include <string>
#include <string_view>

#include "project/item_page.h"

namespace nimbrel {

class CControllerPage : public CItemPage {
public:
    // Active instance := the named one, then binds the page's boxes and mouse modes to it (an
    // empty name detaches them) and shows its values.
    CProjectItem* SetActiveInstance(const std::string& name) override;
    // Every instance DrawsInstance lets through; the active one on the page shown takes
    // kDrawActive and the chosen mode's highlight, the others no flag.
    int RegisterAllDrawables(const DrawContext& context) override;

    // Shows the active instance's values in every control.
    virtual void FillFromItem() = 0;

protected:
    using CItemPage::CItemPage;

    // Attaches the page's boxes and mouse modes to the active instance (detaches them without
    // one). A page's destructor detaches through its own binding, as no override runs there.
    virtual void BindActive() = 0;
    // The highlight the mouse mode of that name (empty for none) adds to kDrawActive.
    virtual unsigned ModeHighlight(std::string_view /*mode*/) const { return 0; }
    // Whether the instance is drawn at all; `highlighted`: it is the active one on the page
    // shown. By default every instance is, but the one seen from itself where the type hides it.
    virtual bool DrawsInstance(const DrawContext& context, CProjectItem& item, bool highlighted) const;
};

}  // namespace nimbrel
