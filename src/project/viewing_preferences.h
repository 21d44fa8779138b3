// CViewingPreferences: the model behind the "Viewing Preferences" dialog: the view options
// record that every drawing reads, and the colour table the colour buttons edit and the
// project file saves. The pens follow the table only when they are rebuilt ("Continue", a
// project load), so a chosen colour takes effect then.
#pragma once

#include <array>
#include <cstdint>

#include "platform/gfx/colour.h"
#include "project/view_options.h"

namespace nimbrel {

class Prompts;
class CSimulationWorld;

class CViewingPreferences {
public:
    // Entries of the colour table (0x00BBGGRR); the table has room for eight.
    enum ColourIndex {
        kColourNormal = 0,
        kColourDynamic = 1,
        kColourStatic = 2,
        kColourSpecial = 3,
        kColourBackground = 4,
        kColoursUsed = 5,
        kColourTableSize = 8,
    };
    static constexpr int32_t kMinGridSize = 1;
    static constexpr int32_t kMaxGridSize = 50;

    // The record with its defaults; the table filled from its pens and brush.
    CViewingPreferences();

    CViewOptions& Options() { return options_; }
    const CViewOptions& Options() const { return options_; }

    // The table entry; an index outside the table gives 0 (reading) or is ignored (setting).
    Colour TableColour(int index) const;
    void SetTableColour(int index, Colour colour);
    const std::array<Colour, kColourTableSize>& ColourTable() const { return colours_; }

    // A colour button: the chooser preset to the entry; OK stores the chosen colour in the
    // entry (pens unchanged), cancel changes nothing. Returns whether the entry changed.
    bool ChooseColour(int index, Prompts& prompts);

    // Re-creates the four pens (solid, width 0) and the background brush from the table.
    void RebuildPens();

    double GridSpacing() const { return options_.gridSpacing; }
    int32_t GridSize() const { return options_.gridSize; }
    // A negative or non-finite spacing is stored as 0.
    void SetGridSpacing(double spacing);
    // Clamped to 1..50.
    void SetGridSize(int32_t size);
    static bool ValidGridSize(long long size) { return size >= kMinGridSize && size <= kMaxGridSize; }

    // The exchange with the world around the dialog and after a load: the world keeps its own
    // copies of the grid values for the preview.
    void CopyGridFrom(const CSimulationWorld& world);
    void CopyGridTo(CSimulationWorld& world) const;

private:
    CViewOptions options_;
    std::array<Colour, kColourTableSize> colours_{};
};

}  // namespace nimbrel
