// How the gravity and wind items draw their gizmos (arrow with cross, bounding sphere): the
// highlight flags a page passes for the chosen mouse mode, and the pen and draw-list priority
// of each part.
#pragma once

#include "project/project_item.h"
#include "project/view_options.h"

namespace nimbrel {

struct DrawStyle {
    const ViewPen* pen = nullptr;  // one of the options' pens
    int priority = kDrawPriorityInactive;
};

// The normal pen when the item is not the active one (kDrawActive not set); else the special
// pen when `highlightBit` is among the flags, else the dynamic pen.
DrawStyle ControllerDrawStyle(const CViewOptions& options, unsigned flags, unsigned highlightBit);

}  // namespace nimbrel
