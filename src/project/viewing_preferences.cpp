// The viewing preferences model: the colour table and the pens made from it, and the grid
// values exchanged with the world.
#include "project/viewing_preferences.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/prompts.h"
#include "simulation/simulation_world.h"

namespace nimbrel {

CViewingPreferences::CViewingPreferences()
{
    colours_[kColourNormal] = options_.normalPen.colour;
    colours_[kColourDynamic] = options_.dynamicPen.colour;
    colours_[kColourStatic] = options_.staticPen.colour;
    colours_[kColourSpecial] = options_.specialPen.colour;
    colours_[kColourBackground] = options_.backgroundBrush;
}

Colour CViewingPreferences::TableColour(int index) const
{
    return index >= 0 && index < kColourTableSize ? colours_[static_cast<size_t>(index)] : 0;
}

void CViewingPreferences::SetTableColour(int index, Colour colour)
{
    if (index >= 0 && index < kColourTableSize) colours_[static_cast<size_t>(index)] = RGBOf(colour);
}

bool CViewingPreferences::ChooseColour(int index, Prompts& prompts)
{
    if (index < 0 || index >= kColoursUsed) return false;
    uint32_t colour = TableColour(index);
    if (!prompts.ChooseColor(colour)) return false;
    SetTableColour(index, colour);
    return true;
}

void CViewingPreferences::RebuildPens()
{
    options_.normalPen = ViewPen(colours_[kColourNormal], 0);
    options_.staticPen = ViewPen(colours_[kColourStatic], 0);
    options_.dynamicPen = ViewPen(colours_[kColourDynamic], 0);
    options_.specialPen = ViewPen(colours_[kColourSpecial], 0);
    options_.backgroundBrush = colours_[kColourBackground];
}

void CViewingPreferences::SetGridSpacing(double spacing)
{
    options_.gridSpacing = std::isfinite(spacing) && spacing > 0.0 ? spacing : 0.0;
}

void CViewingPreferences::SetGridSize(int32_t size)
{
    options_.gridSize = std::clamp(size, kMinGridSize, kMaxGridSize);
}

void CViewingPreferences::CopyGridFrom(const CSimulationWorld& world)
{
    SetGridSpacing(world.GridSpacing());
    SetGridSize(world.GridSize());
}

void CViewingPreferences::CopyGridTo(CSimulationWorld& world) const
{
    world.SetGridSpacing(options_.gridSpacing);
    world.SetGridSize(static_cast<uint16_t>(std::clamp(options_.gridSize, kMinGridSize, kMaxGridSize)));
}

}  // namespace nimbrel
