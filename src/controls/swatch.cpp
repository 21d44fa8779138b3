// CSwatch: its colour and its picture.
#include "controls/swatch.h"

namespace nimbrel {

void CSwatch::SetColour(Colour colour)
{
    colour = RGBOf(colour);
    if (colour == colour_) return;
    colour_ = colour;
    Invalidate();
}

void CSwatch::Paint(CDeviceContext& dc) const
{
    const Rect r = GetClientRect();
    if (r.IsEmpty()) return;
    dc.FillRect(r, CBrush(MakeRGB(0, 0, 0)));
    dc.FillRect(r.Deflate(1, 1), CBrush(colour_));
}

}  // namespace nimbrel
