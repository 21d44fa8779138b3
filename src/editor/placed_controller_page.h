// CPlacedControllerPage: the base of the pages of items placed in the scene (the fountain, the
// wind and the collision box): their "Parent:" list, "(none)" and then the host scene's
// objects, lights and cameras, which makes the active item ride the chosen host item.
#pragma once

#include <string>
#include <vector>

#include "host_api/host_interface.h"
#include "editor/controller_page.h"

namespace nimbrel {

class CPlacedControllerItem;

class CPlacedControllerPage : public CControllerPage {
public:
    // The "Parent:" list's control id on the page templates.
    static constexpr int kIdParent = 1190;

    struct HostChoice {
        std::string name;
        HostItemID item = nullptr;
    };

    const std::vector<HostChoice>& HostChoices() const { return choices_; }
    int ParentSelection() const { return parentRow_; }

    // Rebuilds the list from the host's item list ("(none)" first), as when the page window is
    // created, and selects the active item's parent.
    void FillHostLists();
    // parent := the row's item, then Apply and NM_ITEM_CHANGED; nothing for a row out of range
    // or without an active item.
    void SelectParentRow(int row);

protected:
    explicit CPlacedControllerPage(int templateId);

    // Selects the active item's parent row (0 when it has none or it is not listed).
    void ShowParent();
    CPlacedControllerItem* ActivePlaced() const;

private:
    std::vector<HostChoice> choices_;
    int parentRow_ = 0;
};

}  // namespace nimbrel
