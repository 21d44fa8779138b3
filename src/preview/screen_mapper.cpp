// CScreenMapper: the renderer's state taken once.
#include "preview/screen_mapper.h"

#include "preview/preview_renderer.h"

namespace nimbrel {

CScreenMapper::CScreenMapper(const CPreviewRenderer& renderer, const CDeviceContext& dc)
    : composite_(renderer.CompositeMatrix()), clip_(renderer.ClipVolume())
{
    const Rect& v = renderer.Viewport();
    origin_ = {v.left, v.top};
    if (const CImage* target = dc.Target()) {
        targetWidth_ = target->Width();
        targetHeight_ = target->Height();
    }
    dcOrigin_ = dc.Origin();
    dcClip_ = dc.ClipRect();
    if (!clip_) return;
    parallelClip_ = clip_->Kind() == kProjectionParallel;
    nearZ_ = clip_->min.z;
    enabled_ = clip_->planeFlags & kClipAll;
    planeFlags_ = clip_->planeFlags;
    perspective_ = renderer.Projection() == kProjectionPerspective;
    zv_ = clip_->max.x;
    const double xmin = clip_->min.x, xmax = clip_->max.x;
    const double ymin = clip_->min.y, ymax = clip_->max.y;
    xMin_ = xmin;
    yMin_ = ymin;
    // The same divisions ProjectToScreen makes, made once.
    scaleX_ = (v.right - v.left) / (xmax - xmin);
    scaleY_ = (v.bottom - v.top) / (ymax - ymin);
    left_ = v.left;
    bottom_ = v.bottom;
}

bool CScreenMapper::ClippedSegment(Vector3D a, Vector3D b, Colour colour, ThinLine& line) const
{
    if (!(clip_->ClipSegment(a, b) & kClipVisible)) return false;
    const Point s = Project(a);
    const Point e = Project(b);
    line = {s.x, s.y, e.x, e.y, colour};
    return true;
}

}  // namespace nimbrel
