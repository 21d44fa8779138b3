// What the custom controls share for drawing: the system colours they are painted in (the
// classic grey scheme unless a caller passes others) and the sunken and raised frames.
#pragma once

#include "platform/gfx/colour.h"
#include "platform/gfx/device_context.h"

namespace nimbrel {

struct ControlColours {
    Colour face = MakeRGB(192, 192, 192);
    Colour text = MakeRGB(0, 0, 0);
    Colour disabledText = MakeRGB(128, 128, 128);
    Colour shadow = MakeRGB(128, 128, 128);
    Colour highlight = MakeRGB(255, 255, 255);
};

// One-pixel lines, half-open: x0 up to x1 on row y, y0 up to y1 in column x.
void DrawHLine(CDeviceContext& dc, int x0, int x1, int y, Colour c);
void DrawVLine(CDeviceContext& dc, int x, int y0, int y1, Colour c);
// A one-pixel frame along the edges of `r`: `topLeft` on the left and top, `bottomRight` on
// the right and bottom. Sunken is shadow then highlight.
void DrawFrame(CDeviceContext& dc, const Rect& r, Colour topLeft, Colour bottomRight);
inline void DrawSunkenFrame(CDeviceContext& dc, const Rect& r, const ControlColours& colours)
{
    DrawFrame(dc, r, colours.shadow, colours.highlight);
}

}  // namespace nimbrel
