// CPreviewRenderer: turns the current view into a normalising matrix, clips world-space
// lines against the canonical view volume, maps them onto the viewport of an offscreen
// image and walks the draw list to paint the wireframe preview.
#pragma once

#include <cstdint>
#include <memory>

#include "geometry/matrix4d.h"
#include "geometry/vector3d.h"
#include "platform/gfx/device_context.h"
#include "platform/gfx/image.h"
#include "preview/drawable.h"
#include "preview/view_spec.h"
#include "preview/view_volume.h"

namespace nimbrel {

// The rotation that turns the viewing direction onto +z and the up vector's projection onto
// +y (row vectors: apply as p · R).
Matrix4D ViewRotation(const Vector3D& vpn, const Vector3D& vup);

class CPreviewRenderer {
public:
    static constexpr Colour kDefaultBackground = MakeRGB(128, 128, 128);

    // No offscreen image yet; the shared default view is current; pixel aspect 1.
    CPreviewRenderer();
    CPreviewRenderer(const CPreviewRenderer&) = delete;
    CPreviewRenderer& operator=(const CPreviewRenderer&) = delete;

    // Builds the normalising matrix and the clip volume for the view (replacing the volume
    // when the projection changes) and resets the model matrix to the identity. A view
    // without a window uses the default view's window; any projection but parallel is
    // drawn in perspective.
    void SetView(const CViewSpec& view);
    // The view, or the shared default view for null, becomes current; with a pixel aspect
    // above 0 its window's u range is refitted to the viewport's shape. Then SetView.
    void SetCurrentView(CViewSpec* view);
    CViewSpec& CurrentView() const { return *current_; }

    // Composite := M · normalising matrix.
    void SetModelMatrix(const Matrix4D& m);

    // Transforms p into the last point and moves the pen to its projection; no clipping.
    void MoveTo3D(CDeviceContext& dc, const Vector3D& p);
    // Draws the visible part of the segment from the last point to p, including its end
    // pixel, with the current pen or, given a colour, a one-pixel solid pen of its RGB.
    // p becomes the last point whether or not anything was visible.
    void LineTo3D(CDeviceContext& dc, const Vector3D& p);
    void LineTo3D(CDeviceContext& dc, const Vector3D& p, Colour colour);
    // Transforms p into the last point; when it is visible, sets its pixel to the colour's
    // RGB, or, when the colour's top byte is non-zero, to the channel-wise mean (truncated)
    // of the pixel and the colour.
    void Pixel3D(CDeviceContext& dc, const Vector3D& p, Colour colour);
    bool IsLastPointVisible() const;

    // Screen position of a point in normalised coordinates (as the last point is).
    Point ProjectToScreen(const Vector3D& normalised) const;

    // Viewport (0, 0, width, height) and an offscreen image one pixel larger each way, with
    // a drawing context for it. False when the image cannot be made; there is then none.
    bool CreateOffscreen(const Rect& rect);
    // Clears the viewport with the colour scheme's brush, sets the current view and draws
    // every draw-list entry in order. Does nothing without an offscreen image.
    void Redraw();
    // Copies the viewport, (right - left) by (bottom - top) pixels, to (x, y) of the target
    // (the window's client area starts at (1, 1) inside its frame). False without an image.
    bool Present(CImage& target, int x = 1, int y = 1) const;

    // Null returns to the default grey brush. The brush is not owned.
    void SetColourScheme(const CBrush* brush) { scheme_ = brush ? brush : &defaultBrush_; }
    const CBrush& ColourScheme() const { return *scheme_; }
    void SetPixelAspect(double aspect) { pixelAspect_ = aspect; }
    double PixelAspect() const { return pixelAspect_; }

    nimbrel::DrawList& DrawList() { return drawList_; }
    const nimbrel::DrawList& DrawList() const { return drawList_; }
    CImage& Offscreen() { return offscreen_; }
    const CImage& Offscreen() const { return offscreen_; }
    CDeviceContext& OffscreenContext() { return dc_; }
    const Rect& Viewport() const { return viewport_; }

    const Matrix4D& NormalisingMatrix() const { return normalising_; }
    const Matrix4D& CompositeMatrix() const { return composite_; }
    // Null before the first SetView.
    const CViewVolume* ClipVolume() const { return clip_.get(); }
    const Vector3D& LastPoint() const { return last_; }
    int16_t Projection() const { return projection_; }

private:
    Matrix4D composite_;
    Matrix4D normalising_;
    std::unique_ptr<CViewVolume> clip_;
    Vector3D last_;
    int16_t projection_ = 0;
    Rect viewport_;
    CBrush defaultBrush_{kDefaultBackground};
    const CBrush* scheme_ = &defaultBrush_;
    CImage offscreen_;
    CDeviceContext dc_;
    CViewSpec* current_;
    nimbrel::DrawList drawList_;
    double pixelAspect_ = 1.0;
};

}  // namespace nimbrel
