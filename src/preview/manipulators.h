// The mouse manipulator kinds through which preview drags change a page's edit boxes: move in
// the ground plane, rotate, one value, a range, a uniform size and a per-axis stretch. Also
// the view that the preview renders, which move drags are relative to.
#pragma once

#include <memory>

#include "project/manipulator.h"

namespace nimbrel {

class CViewSpec;

// The view the preview renders: the chosen view source, or the shared default view for none.
// The main dialog sets it whenever it sets the renderer's current view. Not owned.
void SetPreviewView(const CViewSpec* view);
const CViewSpec& PreviewView();

// x, y, z of a position. Left: moves in the ground plane relative to the preview's view
// (mouse up moves away from the viewer); right: y += step dy.
class CMoveManipulator : public CManipulator {
public:
    void Drag(int buttons, int dx, int dy) override;
};

// Heading, pitch, bank. Left: heading += step dx, then pitch -= step dy; right: bank -= step dx.
class CRotateManipulator : public CManipulator {
public:
    void Drag(int buttons, int dx, int dy) override;
};

// One value. Left: value += step dx.
class CValueManipulator : public CManipulator {
public:
    void Drag(int buttons, int dx, int dy) override;
};

// A lower and an upper value. Left: lower += step dx; right: upper += step dx.
class CRangeManipulator : public CManipulator {
public:
    void Drag(int buttons, int dx, int dy) override;
};

// Three sizes kept in proportion. Left: first += step dx, the other two scaled by the same
// ratio (set equal to the first when it was 0).
class CSizeManipulator : public CManipulator {
public:
    void Drag(int buttons, int dx, int dy) override;
};

// Three sizes. Left: first += step dx, then third += step dy; right: second += step dy.
class CStretchManipulator : public CManipulator {
public:
    void Drag(int buttons, int dx, int dy) override;
};

// A manipulator of the given kind changing up to three boxes, for a page to own.
template <typename Kind>
std::unique_ptr<Kind> MakeManipulator(CUnitEditBox* a, CUnitEditBox* b = nullptr, CUnitEditBox* c = nullptr)
{
    auto m = std::make_unique<Kind>();
    m->value1 = a;
    m->value2 = b;
    m->value3 = c;
    return m;
}

}  // namespace nimbrel
