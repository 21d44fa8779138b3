// CPreviewControl: the preview of the main dialog without its window. It owns the renderer and
// the ground grid, rebuilds the draw list from the item pages, redraws into the renderer's
// offscreen image and presents it into the control's own picture (what its window shows), and
// knows the page that receives preview drags.
#pragma once

#include <cstdint>

#include "platform/gfx/device_context.h"
#include "platform/gfx/image.h"
#include "preview/grid_drawable.h"
#include "preview/preview_renderer.h"

namespace nimbrel {

class CItemPage;
class CItemTypeTable;
class CViewOptions;

class CPreviewControl {
public:
    // The grid is drawn behind the items.
    static constexpr int kGridPriority = 10;

    CPreviewControl() = default;
    CPreviewControl(const CPreviewControl&) = delete;
    CPreviewControl& operator=(const CPreviewControl&) = delete;

    // Takes over a control of `width` by `height` pixels (frame included): the drawing area is
    // that rectangle shrunk by one pixel on every side, and the renderer's offscreen image is
    // made for it. The screen centre is kept for drags. False when the picture cannot be made.
    bool Attach(int width, int height, int screenWidth = 1280, int screenHeight = 1024);
    bool Attached() const { return !picture_.Empty(); }
    // The size of the drawing area (0 by 0 before Attach).
    int AreaWidth() const { return renderer_.Viewport().Width(); }
    int AreaHeight() const { return renderer_.Viewport().Height(); }
    Point ScreenCentre() const { return screenCentre_; }

    // Empties the draw list; with "ViewGrid" on, points the grid at the options' spacing and
    // count, gives it the static pen and inserts it with priority 10; then every page's
    // drawables with the renderer's current view.
    void RebuildDrawList(const CViewOptions& options, CItemTypeTable& table);
    // The view options' background as the renderer's colour scheme.
    void SetViewOptions(const CViewOptions& options);

    // The renderer's Redraw, then Present into the control's picture.
    void Refresh();
    // Present of the offscreen image alone.
    void Paint();

    void SetDragTarget(CItemPage* page) { dragTarget_ = page; }
    CItemPage* DragTarget() const { return dragTarget_; }

    CPreviewRenderer& Renderer() { return renderer_; }
    const CPreviewRenderer& Renderer() const { return renderer_; }
    CGridDrawable& Grid() { return grid_; }
    // The control's picture: its frame of one pixel and the drawing area inside it.
    const CImage& Picture() const { return picture_; }
    // The drawing area alone, as the user sees it.
    CImage AreaImage() const;
    // Redraws and presents so far (for tests).
    unsigned RefreshCount() const { return refreshes_; }

private:
    CPreviewRenderer renderer_;
    CGridDrawable grid_;
    CBrush background_{CPreviewRenderer::kDefaultBackground};
    CImage picture_;
    Point screenCentre_{640, 512};
    CItemPage* dragTarget_ = nullptr;
    // The grid reads these at every draw; copied from the view options at each rebuild.
    double gridSpacing_ = 1.0;
    uint16_t gridCount_ = 5;
    unsigned refreshes_ = 0;
};

}  // namespace nimbrel
