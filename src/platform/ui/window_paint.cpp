// Painting a window tree through one device context.
#include "platform/ui/window_paint.h"

#include "platform/gfx/font.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/window.h"

namespace nimbrel {

void PaintWindowAt(CWnd& wnd, CDeviceContext& dc, Point origin)
{
    if (!wnd.IsShown()) return;
    const Rect before = dc.IntersectClipRect({origin.x - dc.Origin().x, origin.y - dc.Origin().y,
                                              origin.x - dc.Origin().x + wnd.GetWindowRect().Width(),
                                              origin.y - dc.Origin().y + wnd.GetWindowRect().Height()});
    if (!dc.ClipRect().IsEmpty()) {
        const Point oldOrigin = dc.SetOrigin(origin);
        // Every window starts from the same drawing state.
        const CPen pen = dc.SelectPen(CPen(0, 0));
        const CBrush brush = dc.SelectBrush(CBrush(0x00FFFFFFu));
        wnd.OnPaint(dc);
        dc.SelectPen(pen);
        dc.SelectBrush(brush);
        // Copied: a child's paint cannot change the list it is in, but be safe.
        const std::vector<CWnd*> children = wnd.GetChildren();
        for (CWnd* c : children) {
            const Rect& r = c->GetWindowRect();
            PaintWindowAt(*c, dc, {origin.x + r.left, origin.y + r.top});
        }
        dc.SetOrigin(oldOrigin);
    }
    dc.SetClipRect(before);
}

bool PaintWindowTree(CWnd& top, CImage& image)
{
    const Rect& r = top.GetWindowRect();
    if (image.Width() != r.Width() || image.Height() != r.Height())
        if (!image.Create(r.Width(), r.Height())) return false;
    CDeviceContext dc(&image);
    if (CUiContext* ctx = top.GetContext()) dc.SetFont(ctx->PaintFont());
    PaintWindowAt(top, dc, {0, 0});
    top.ValidateTree();
    return true;
}

}  // namespace nimbrel
