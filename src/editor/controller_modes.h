// What the gravity and wind pages share about their mouse modes: the step each mode moves
// its values by per pixel, and the highlight flags the chosen mode gives the active item.
#pragma once

#include <numbers>
#include <string_view>

#include "containers/named_list.h"
#include "preview/controller_drawables.h"
#include "project/manipulator.h"

namespace nimbrel {

// A tenth of a degree per pixel.
inline constexpr double kRotateStepPerPixel = std::numbers::pi / 1800.0;
// Length-like modes move by this fraction of the grid spacing per pixel.
inline constexpr double kLengthStepFactor = 0.01;

// "Rotate" turns by a tenth of a degree per pixel; every other mode of these pages is
// length-like and moves by a hundredth of the grid spacing.
inline void SetControllerModeSteps(CNamedList<CManipulator>& modes, double gridSpacing)
{
    for (auto& mode : modes)
        if (mode.object) mode.object->step = mode.name == "Rotate" ? kRotateStepPerPixel : kLengthStepFactor * gridSpacing;
}

// The highlight flag of a mouse mode (0 for none or for a mode without a highlighted part).
inline unsigned ControllerModeFlags(std::string_view modeName)
{
    if (modeName == "Move") return kDrawMoveTarget;
    if (modeName == "Rotate") return kDrawRotateTarget;
    if (modeName == "Bounding Sphere") return kDrawSphereTarget;
    return 0;
}

}  // namespace nimbrel
