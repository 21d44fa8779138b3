// The placed controller page base: the "Parent:" list.
#include "editor/placed_controller_page.h"

#include "editor/placed_controller_item.h"
#include "project/layout_items.h"
#include "project/notifications.h"

namespace nimbrel {

CPlacedControllerPage::CPlacedControllerPage(int templateId) : CControllerPage(templateId)
{
    choices_.push_back({"(none)", nullptr});
}

CPlacedControllerItem* CPlacedControllerPage::ActivePlaced() const
{
    return dynamic_cast<CPlacedControllerItem*>(ActiveInstance());
}

void CPlacedControllerPage::FillHostLists()
{
    choices_.clear();
    choices_.push_back({"(none)", nullptr});
    for (const auto& entry : LayoutItemList) choices_.push_back({entry.name, entry.object});
    ShowParent();
}

void CPlacedControllerPage::ShowParent()
{
    parentRow_ = 0;
    const CPlacedControllerItem* item = ActivePlaced();
    if (!item || !item->Parent()) return;
    for (size_t i = 1; i < choices_.size(); ++i)
        if (choices_[i].item == item->Parent()) parentRow_ = static_cast<int>(i);
}

void CPlacedControllerPage::SelectParentRow(int row)
{
    CPlacedControllerItem* item = ActivePlaced();
    if (!item || row < 0 || row >= static_cast<int>(choices_.size())) return;
    parentRow_ = row;
    item->SetParent(choices_[row].item);
    item->Apply(WorldTime());
    Notify(NM_ITEM_CHANGED);
}

}  // namespace nimbrel
