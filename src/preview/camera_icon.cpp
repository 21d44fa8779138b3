// CCameraIcon: the 23 points of the figure and its three strokes.
#include "preview/camera_icon.h"

#include "preview/preview_renderer.h"

namespace nimbrel {

const Vector3D CCameraIcon::kPoints[kPointCount] = {
    // body box
    {-0.05, -0.125, -0.15}, {-0.05, 0.125, -0.15}, {0.05, 0.125, -0.15}, {0.05, -0.125, -0.15},
    {0.05, 0.125, 0.15}, {-0.05, 0.125, 0.15}, {0.05, -0.125, 0.15}, {-0.05, -0.125, 0.15},
    // lens
    {0, 0.025, 0.15}, {0, 0.075, 0.3}, {0, -0.075, 0.3}, {0, -0.025, 0.15},
    // film reels, in the plane x = 0
    {0, 0.125, 0.175}, {0, 0.2, 0.25}, {0, 0.3, 0.25}, {0, 0.375, 0.175}, {0, 0.375, 0.075},
    {0, 0.3, 0}, {0, 0.375, -0.075}, {0, 0.375, -0.175}, {0, 0.3, -0.25}, {0, 0.2, -0.25},
    {0, 0.125, -0.175},
};

namespace {

// The twelve box edges in one stroke, then the lens and the reels, each closed.
constexpr unsigned char kBox[] = {0, 1, 2, 3, 2, 4, 6, 3, 0, 7, 6, 4, 5, 1, 5, 7};
constexpr unsigned char kLens[] = {8, 9, 10, 11, 8};
constexpr unsigned char kReels[] = {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 12};

template <size_t N>
void Stroke(CDeviceContext& dc, CPreviewRenderer& renderer, const unsigned char (&indices)[N])
{
    renderer.MoveTo3D(dc, CCameraIcon::kPoints[indices[0]]);
    for (size_t i = 1; i < N; ++i) renderer.LineTo3D(dc, CCameraIcon::kPoints[indices[i]]);
}

}  // namespace

void CCameraIcon::Draw(CDeviceContext& dc, CPreviewRenderer& renderer)
{
    const CPen previous = dc.SelectPen(pen_);
    renderer.SetModelMatrix(matrix_ ? *matrix_ : Matrix4D::Identity());
    Stroke(dc, renderer, kBox);
    Stroke(dc, renderer, kLens);
    Stroke(dc, renderer, kReels);
    dc.SelectPen(previous);
}

}  // namespace nimbrel
