// Lines and frames of the custom controls.
#include "controls/control_drawing.h"

namespace nimbrel {

void DrawHLine(CDeviceContext& dc, int x0, int x1, int y, Colour c) { dc.FillRect({x0, y, x1, y + 1}, CBrush(c)); }

void DrawVLine(CDeviceContext& dc, int x, int y0, int y1, Colour c) { dc.FillRect({x, y0, x + 1, y1}, CBrush(c)); }

void DrawFrame(CDeviceContext& dc, const Rect& r, Colour topLeft, Colour bottomRight)
{
    if (r.IsEmpty()) return;
    DrawHLine(dc, r.left, r.right, r.top, topLeft);
    DrawVLine(dc, r.left, r.top, r.bottom, topLeft);
    DrawHLine(dc, r.left + 1, r.right, r.bottom - 1, bottomRight);
    DrawVLine(dc, r.right - 1, r.top + 1, r.bottom, bottomRight);
}

}  // namespace nimbrel
