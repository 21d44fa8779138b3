// CPreviewRenderer: view normalisation, clipped 3D drawing, screen mapping and redraw.
#include "preview/preview_renderer.h"

#include <cmath>

#include "preview/screen_mapper.h"

namespace nimbrel {

namespace {

// The window used for a view that has none: the default view's own.
const CViewVolume& FallbackWindow()
{
    static const CPerspectiveViewVolume window({-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}, kClipAll & ~kClipFar);
    return window;
}

}  // namespace

Matrix4D ViewRotation(const Vector3D& vpn, const Vector3D& vup)
{
    const double nx = vpn.x, ny = vpn.y, nz = vpn.z;
    const double d = std::sqrt(nx * nx + nz * nz);
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);

    // Ry turns the normal into the y-z plane.
    Matrix4D ry;
    if (d > 0.0) {
        ry.m[0][0] = ry.m[2][2] = nz / d;
        ry.m[0][2] = nx / d;
        ry.m[2][0] = -nx / d;
    }
    // Rx then turns it onto +z. A zero normal has no direction to turn.
    Matrix4D rx;
    if (len > 0.0) {
        rx.m[1][1] = rx.m[2][2] = d / len;
        rx.m[1][2] = ny / len;
        rx.m[2][1] = -ny / len;
    }
    const Matrix4D ryx = ry * rx;
    // Rz turns the up vector's projection onto the x-y plane onto +y.
    const Vector3D u = TransformPoint(vup, ryx);
    const double g = std::sqrt(u.x * u.x + u.y * u.y);
    Matrix4D rz;
    if (g > 0.0) {
        rz.m[0][0] = rz.m[1][1] = u.y / g;
        rz.m[0][1] = u.x / g;
        rz.m[1][0] = -u.x / g;
    }
    return ryx * rz;
}

CPreviewRenderer::CPreviewRenderer() : dc_(nullptr), current_(&SharedDefaultView())
{
    dc_.SetBackgroundMode(BackgroundMode::kTransparent);
}

void CPreviewRenderer::SetView(const CViewSpec& view)
{
    const CViewVolume& w = view.window ? *view.window : FallbackWindow();
    const int16_t kind = view.projection == kProjectionParallel ? kProjectionParallel : kProjectionPerspective;
    if (!clip_ || kind != projection_) {
        if (kind == kProjectionParallel)
            clip_ = std::make_unique<CParallelViewVolume>();
        else
            clip_ = std::make_unique<CPerspectiveViewVolume>();
        projection_ = kind;
    }
    const double umin = w.min.x, umax = w.max.x;
    const double vmin = w.min.y, vmax = w.max.y;
    const double front = w.min.z, back = w.max.z;
    const Matrix4D r = ViewRotation(view.VPN, view.VUP);

    if (kind == kProjectionParallel) {
        const Matrix4D n1 = TranslationMatrix(-view.VRP.x, -view.VRP.y, -view.VRP.z) * r;
        // Shear the direction of projection onto the z axis.
        const Vector3D dop = TransformPoint(-view.PRP, r);
        Matrix4D sh;
        if (dop.z != 0.0) {
            sh.m[2][0] = -dop.x / dop.z;
            sh.m[2][1] = -dop.y / dop.z;
        }
        normalising_ = n1 * sh * TranslationMatrix(-umin, -vmin, -front) *
                       ScaleMatrix(1.0 / (umax - umin), 1.0 / (vmax - vmin), 1.0 / (back - front));
        clip_->min = {0.0, 0.0, 0.0};
        clip_->max = {1.0, 1.0, 1.0};
    } else {
        const Vector3D cop = view.VRP + view.PRP;
        const Matrix4D n1 = TranslationMatrix(-cop.x, -cop.y, -cop.z) * r;
        // The view reference point seen from the centre of projection.
        const Vector3D q = TransformPoint(view.VRP, n1);
        Matrix4D sh;
        sh.m[2][0] = -((umin + umax) / 2.0 + q.x) / q.z;
        sh.m[2][1] = -((vmin + vmax) / 2.0 + q.y) / q.z;
        const double depth = q.z + back;
        const Matrix4D s = ScaleMatrix(2.0 * q.z / ((umax - umin) * depth), 2.0 * q.z / ((vmax - vmin) * depth),
                                       1.0 / depth);
        normalising_ = n1 * sh * s;
        const double zv = q.z / depth;
        clip_->min = {-zv, -zv, (q.z + front) / depth};
        clip_->max = {zv, zv, 1.0};
    }
    clip_->planeFlags = w.planeFlags & kClipAll;
    composite_ = normalising_;
}

void CPreviewRenderer::SetCurrentView(CViewSpec* view)
{
    current_ = view ? view : &SharedDefaultView();
    if (pixelAspect_ > 0.0 && current_->window) {
        CViewVolume& w = *current_->window;
        const double ratio = (viewport_.right - viewport_.left + 1) /
                             (pixelAspect_ * (viewport_.bottom - viewport_.top + 1));
        w.min.x = ratio * w.min.y;
        w.max.x = ratio * w.max.y;
    }
    SetView(*current_);
}

void CPreviewRenderer::SetModelMatrix(const Matrix4D& m)
{
    composite_ = m * normalising_;
}

Point CPreviewRenderer::ProjectToScreen(const Vector3D& p) const
{
    return CScreenMapper(*this, dc_).Project(p);
}

void CPreviewRenderer::MoveTo3D(CDeviceContext& dc, const Vector3D& p)
{
    last_ = TransformPoint(p, composite_);
    const Point s = ProjectToScreen(last_);
    dc.MoveTo(s.x, s.y);
}

void CPreviewRenderer::LineTo3D(CDeviceContext& dc, const Vector3D& p)
{
    Vector3D start = last_;
    Vector3D end = TransformPoint(p, composite_);
    last_ = end;
    if (!clip_) return;
    const unsigned result = clip_->ClipSegment(start, end);
    if (!(result & kClipVisible)) return;
    if (result & kClipStartMoved) {
        const Point s = ProjectToScreen(start);
        dc.MoveTo(s.x, s.y);
    }
    const Point e = ProjectToScreen(end);
    dc.LineTo(e.x, e.y);
    // Lines leave out their end pixel; one more step to the right sets it.
    dc.LineTo(e.x + 1, e.y);
}

void CPreviewRenderer::LineTo3D(CDeviceContext& dc, const Vector3D& p, Colour colour)
{
    const CPen old = dc.SelectPen(CPen(RGBOf(colour), 0));
    LineTo3D(dc, p);
    dc.SelectPen(old);
}

void CPreviewRenderer::Pixel3D(CDeviceContext& dc, const Vector3D& p, Colour colour)
{
    last_ = TransformPoint(p, composite_);
    if (!clip_ || !clip_->PointTest(last_)) return;
    const Point s = ProjectToScreen(last_);
    const CImage* target = dc.Target();
    if (!target || !target->Contains(s.x, s.y)) return;
    if (AlphaOf(colour) != 0) {
        const Colour old = target->GetPixel(s.x, s.y);
        dc.SetPixel(s.x, s.y,
                    MakeRGB((RedOf(old) + RedOf(colour)) / 2, (GreenOf(old) + GreenOf(colour)) / 2,
                            (BlueOf(old) + BlueOf(colour)) / 2));
    } else {
        dc.SetPixel(s.x, s.y, colour);
    }
}

bool CPreviewRenderer::IsLastPointVisible() const
{
    return clip_ && clip_->PointTest(last_);
}

bool CPreviewRenderer::CreateOffscreen(const Rect& rect)
{
    viewport_ = {0, 0, rect.Width(), rect.Height()};
    offscreen_.Reset();
    dc_.SetTarget(nullptr);
    if (rect.Width() < 0 || rect.Height() < 0) return false;
    if (!offscreen_.Create(rect.Width() + 1, rect.Height() + 1)) return false;
    dc_.SetTarget(&offscreen_);
    dc_.SetBackgroundMode(BackgroundMode::kTransparent);
    return true;
}

void CPreviewRenderer::Redraw()
{
    if (offscreen_.Empty()) return;
    dc_.FillRect(viewport_, *scheme_);
    SetView(*current_);
    for (auto& entry : drawList_)
        if (entry.object) entry.object->Draw(dc_, *this);
}

bool CPreviewRenderer::Present(CImage& target, int x, int y) const
{
    if (offscreen_.Empty()) return false;
    target.CopyFrom(offscreen_, viewport_.left, viewport_.top, viewport_.right - viewport_.left,
                    viewport_.bottom - viewport_.top, x, y);
    return true;
}

}  // namespace nimbrel
