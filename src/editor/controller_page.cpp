// The controller page base: activation and preview registration shared by the pages.
#include "editor/controller_page.h"

#include "project/manipulator.h"

namespace nimbrel {

CProjectItem* CControllerPage::SetActiveInstance(const std::string& name)
{
    CProjectItem* item = CItemPage::SetActiveInstance(name);
    BindActive();
    FillFromItem();
    return item;
}

bool CControllerPage::DrawsInstance(const DrawContext& context, CProjectItem& item, bool /*highlighted*/) const
{
    return !(HidesInstanceSeenFromItself() && context.SeenFromItself(item));
}

int CControllerPage::RegisterAllDrawables(const DrawContext& context)
{
    const auto* mode = ActiveManipulator() ? Manipulators().FindByObject(ActiveManipulator()) : nullptr;
    const unsigned activeFlags = kDrawActive | ModeHighlight(mode ? std::string_view(mode->name) : std::string_view());
    int count = 0;
    for (auto& e : Instances()) {
        CProjectItem& item = *e.object;
        const bool highlighted = &item == ActiveInstance() && context.currentPage;
        if (!DrawsInstance(context, item, highlighted)) continue;
        count += item.RegisterDrawables(context.list, context.options, highlighted ? activeFlags : 0u);
    }
    return count;
}

}  // namespace nimbrel
