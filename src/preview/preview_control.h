// CPreviewControl: the preview of the main dialog without its window. It owns the renderer and
// the ground grid, rebuilds the draw list from the item pages, redraws into the renderer's
// offscreen image and presents it into the control's own picture (what its window shows), and
// knows the page that receives preview drags. CPreviewWindow is its window in the main dialog:
// it paints the picture inside the black frame with the live particle count and the frame in
// a corner, passes left and right drags to the drag target page's active manipulator with the
// cursor hidden and pinned to the screen centre, and zooms the default view with the wheel.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/window.h"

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
    // The same into `out`, reusing its storage when it has the area's size (a picture handed
    // on per frame). False, with `out` empty, without a picture or memory.
    bool CopyAreaImage(CImage& out) const;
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

// The preview's window: takes over the dialog's frame control.
class CPreviewWindow : public CWnd {
public:
    // Each wheel notch multiplies the default view's zoom by this.
    static constexpr double kWheelZoomStep = 1.1;
    static constexpr double kMinWheelZoom = 0.05;
    static constexpr double kMaxWheelZoom = 200.0;

    explicit CPreviewWindow(CPreviewControl& preview) : preview_(preview) {}
    ~CPreviewWindow() override;

    // Takes over control `id` of `parent` and attaches the preview at the control's size with
    // the context's screen centre. False when either fails.
    bool Attach(int id, CWnd& parent);
    // The corner text (live particles and frame), asked at each paint; none draws nothing.
    void SetOverlay(std::function<std::string()> text) { overlay_ = std::move(text); }
    // Called after every drag step and wheel zoom (the values shown elsewhere changed).
    void SetAfterChange(std::function<void()> changed) { changed_ = std::move(changed); }
    // A drag is going on: bit 1 left, bit 2 right.
    unsigned DragButtons() const { return buttons_; }
    CPreviewControl& Preview() { return preview_; }

    bool IsHitTestable() const override { return true; }
    void OnPaint(CDeviceContext& dc) override;

protected:
    void OnLButtonDown(unsigned, Point) override { Press(1); }
    void OnRButtonDown(unsigned, Point) override { Press(2); }
    void OnLButtonDblClk(unsigned, Point) override { Press(1); }
    void OnRButtonDblClk(unsigned, Point) override { Press(2); }
    void OnLButtonUp(unsigned, Point) override { Release(1); }
    void OnRButtonUp(unsigned, Point) override { Release(2); }
    void OnMouseMove(unsigned flags, Point p) override;
    bool OnMouseWheel(int notches, Point p) override;
    void OnCaptureChanged(CWnd* newCapture) override;
    void OnDestroy() override { EndDrag(); }

private:
    void Press(unsigned button);
    void Release(unsigned button);
    void EndDrag();
    void Changed();

    CPreviewControl& preview_;
    std::function<std::string()> overlay_;
    std::function<void()> changed_;
    unsigned buttons_ = 0;
    Point saved_;
    bool ending_ = false;
};

}  // namespace nimbrel
