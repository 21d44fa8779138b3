// Pens and priorities of the controller gizmos.
#include "preview/controller_drawables.h"

#include "project/project_item.h"

namespace nimbrel {

DrawStyle ControllerDrawStyle(const CViewOptions& options, unsigned flags, unsigned highlightBit)
{
    if (!(flags & kDrawActive)) return {&options.normalPen, kDrawPriorityInactive};
    if (flags & highlightBit) return {&options.specialPen, kDrawPriorityHighlighted};
    return {&options.dynamicPen, kDrawPriorityActive};
}

}  // namespace nimbrel
