// CGridDrawable: lines through the renderer's clipped 3D drawing, labels at the ends of the axes.
#include "preview/grid_drawable.h"

#include "preview/preview_renderer.h"

namespace nimbrel {

void CGridDrawable::Draw(CDeviceContext& dc, CPreviewRenderer& renderer)
{
    if (!spacing_ || !count_) return;
    const double s = *spacing_;
    const int n = *count_;
    const CPen oldPen = pen_ ? dc.SelectPen(*pen_) : dc.Pen();
    renderer.SetModelMatrix(Matrix4D::Identity());

    const double extent = n * s;
    for (int i = -n; i <= n; ++i) {
        const double at = i * s;
        renderer.MoveTo3D(dc, {extent, 0.0, at});
        renderer.LineTo3D(dc, {-extent, 0.0, at});
        renderer.MoveTo3D(dc, {at, 0.0, extent});
        renderer.LineTo3D(dc, {at, 0.0, -extent});
    }

    if (labels_) {
        const unsigned oldAlign = dc.SetTextAlign(kAlignBaseline | kAlignCenter);
        const Colour oldColour = dc.SetTextColour(pen_ ? RGBOf(pen_->colour) : 0);
        const double reach = extent + s;
        const struct {
            Vector3D at;
            const char* text;
        } labels[] = {
            {{reach, 0.0, 0.0}, "+X"},
            {{-reach, 0.0, 0.0}, "-X"},
            {{0.0, 0.0, reach}, "+Z"},
            {{0.0, 0.0, -reach}, "-Z"},
        };
        for (const auto& label : labels) {
            renderer.MoveTo3D(dc, label.at);
            if (renderer.IsLastPointVisible()) {
                const Point p = dc.CurrentPosition();
                dc.TextOut(p.x, p.y, label.text);
            }
        }
        dc.SetTextAlign(oldAlign);
        dc.SetTextColour(oldColour);
    }
    dc.SelectPen(oldPen);
}

}  // namespace nimbrel
