// Painting a window tree: each visible window draws itself in OnPaint at its own origin and
// clipped to its own rectangle (and its parents'), parents before children, siblings in
// creation order, so later controls lie on top.
#pragma once

#include "platform/gfx/device_context.h"
#include "platform/gfx/image.h"

namespace nimbrel {

class CWnd;

// Paints `top` (normally a top-level window) and its visible descendants into `image`, which is
// made the window's size; then every painted window counts as painted. False when the image
// cannot be made.
bool PaintWindowTree(CWnd& top, CImage& image);
// Paints `wnd` and its visible descendants with its client (0, 0) at `origin` of the
// context's target, within the context's current clip.
void PaintWindowAt(CWnd& wnd, CDeviceContext& dc, Point origin);

}  // namespace nimbrel
