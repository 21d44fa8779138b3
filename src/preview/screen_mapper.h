// CScreenMapper: the renderer's clipping and screen mapping, taken once for loops over many
// points (the particles): the arithmetic of LineTo3D, Pixel3D and ProjectToScreen, inline
// and without virtual calls, so that each point gets exactly the pixels those calls give it.
#pragma once

#include <cmath>

#include "geometry/matrix4d.h"
#include "geometry/vector3d.h"
#include "platform/gfx/device_context.h"
#include "preview/view_volume.h"

namespace nimbrel {

class CPreviewRenderer;

// Integer part of v, saturated so that points far outside the view (which MoveTo3D does not
// clip) still give valid device positions; NaN gives 0.
inline int SaturatedScreenInt(double v)
{
    constexpr double limit = CDeviceContext::kCoordinateLimit;
    if (!(v == v)) return 0;
    if (v > limit) return CDeviceContext::kCoordinateLimit;
    if (v < -limit) return -CDeviceContext::kCoordinateLimit;
    return static_cast<int>(v);
}

class CScreenMapper {
public:
    // The renderer's composite matrix, clip volume and viewport as they are now; `dc` is the
    // context Pixel3D would draw into (its target, origin and clip).
    CScreenMapper(const CPreviewRenderer& renderer, const CDeviceContext& dc);

    // p through the composite matrix: the renderer's last point after MoveTo3D(p).
    Vector3D Normalise(const Vector3D& p) const { return TransformPoint(p, composite_); }

    // ProjectToScreen.
    Point Project(const Vector3D& p) const
    {
        if (!clip_) return origin_;
        double x = p.x, y = p.y;
        if (perspective_ && p.z != 0.0) {
            x = x * zv_ / p.z;
            y = y * zv_ / p.z;
        }
        const double sx = left_ + std::trunc(scaleX_ * (x - xMin_) + 0.5);
        const double sy = bottom_ - std::trunc(scaleY_ * (y - yMin_) + 0.5);
        return {SaturatedScreenInt(sx), SaturatedScreenInt(sy)};
    }

    // The line LineTo3D(b) draws after MoveTo3D(a), with a and b normalised: false when
    // nothing of it is visible.
    bool Segment(const Vector3D& a, const Vector3D& b, Colour colour, ThinLine& line) const
    {
        if (!clip_) return false;
        const unsigned c0 = Outcode(a) & enabled_;
        const unsigned c1 = Outcode(b) & enabled_;
        if (c0 & c1) return false;
        if (c0 | c1) return ClippedSegment(a, b, colour, line);
        // Accepted at once; ClipSegment still refuses ends that are not finite.
        if (!Finite(a) || !Finite(b)) return false;
        const Point s = Project(a);
        const Point e = Project(b);
        line = {s.x, s.y, e.x, e.y, colour};
        return true;
    }

    // Whether Pixel3D(p) with p normalised sets a pixel (with a colour whose top byte is 0):
    // then `line` is that pixel, as a line of no length whose end pixel is drawn.
    bool Pixel(const Vector3D& p, Colour colour, ThinLine& line) const
    {
        if (!clip_ || (Outcode(p) & planeFlags_) != 0) return false;
        const Point s = Project(p);
        if (s.x < 0 || s.y < 0 || s.x >= targetWidth_ || s.y >= targetHeight_) return false;
        if (!dcClip_.Contains({s.x + dcOrigin_.x, s.y + dcOrigin_.y})) return false;
        line = {s.x, s.y, s.x, s.y, colour};
        return true;
    }

private:
    // Segment for ends that the volume's planes cut.
    bool ClippedSegment(Vector3D a, Vector3D b, Colour colour, ThinLine& line) const;
    unsigned Outcode(const Vector3D& p) const
    {
        return parallelClip_ ? CParallelViewVolume::Code(p) : CPerspectiveViewVolume::Code(p, nearZ_);
    }
    static bool Finite(const Vector3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

    Matrix4D composite_;
    const CViewVolume* clip_ = nullptr;
    bool parallelClip_ = false;
    double nearZ_ = 0.0;
    unsigned enabled_ = 0;
    unsigned planeFlags_ = 0;
    bool perspective_ = false;
    double zv_ = 0.0;
    double xMin_ = 0.0, yMin_ = 0.0;
    double scaleX_ = 0.0, scaleY_ = 0.0;
    double left_ = 0.0, bottom_ = 0.0;
    Point origin_;
    int targetWidth_ = 0, targetHeight_ = 0;
    Point dcOrigin_;
    Rect dcClip_;
};

}  // namespace nimbrel
