// How the gravity and wind items draw their gizmos (arrow with cross, bounding sphere): the
// highlight flags a page passes for the chosen mouse mode, and the pen and draw-list priority
// of each part.
#pragma once

#include "project/view_options.h"

namespace nimbrel {

// Flags a controller page passes to RegisterDrawables beside kDrawActive: the part of the
// active instance that the chosen mouse mode changes is drawn in the special pen, last.
inline constexpr unsigned kDrawMoveTarget = 2;    // "Move": the cross
inline constexpr unsigned kDrawRotateTarget = 4;  // "Rotate": the arrow
inline constexpr unsigned kDrawSphereTarget = 8;  // "Bounding Sphere": the sphere

// Draw-list priorities: highlighted parts last (over the rest), inactive items first.
inline constexpr int kDrawPriorityHighlighted = 0;
inline constexpr int kDrawPriorityActive = 5;
inline constexpr int kDrawPriorityInactive = 10;

struct DrawStyle {
    const ViewPen* pen = nullptr;  // one of the options' pens
    int priority = kDrawPriorityInactive;
};

// The normal pen when the item is not the active one (kDrawActive not set); else the special
// pen when `highlightBit` is among the flags, else the dynamic pen.
DrawStyle ControllerDrawStyle(const CViewOptions& options, unsigned flags, unsigned highlightBit);

}  // namespace nimbrel
