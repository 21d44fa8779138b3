// CLabelDrawable drawing.
#include "preview/label_drawable.h"

#include "preview/preview_renderer.h"

namespace nimbrel {

void CLabelDrawable::Draw(CDeviceContext& dc, CPreviewRenderer& renderer)
{
    // The point is in world space, whatever model matrix the drawable before left behind.
    renderer.SetModelMatrix(Matrix4D::Identity());
    renderer.MoveTo3D(dc, point_);
    if (!renderer.IsLastPointVisible()) return;
    const Point p = dc.CurrentPosition();
    dc.TextOut(p.x, p.y, text_);
}

}  // namespace nimbrel
