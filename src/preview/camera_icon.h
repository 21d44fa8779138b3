// CCameraIcon: the drawable of a camera, a small wireframe camera (body box, lens and two
// film reels) drawn with the camera's transform and one pen.
#pragma once

#include <cstddef>

#include "geometry/matrix4d.h"
#include "geometry/vector3d.h"
#include "platform/gfx/device_context.h"
#include "preview/drawable.h"

namespace nimbrel {

class CCameraIcon : public CDrawable {
public:
    // The figure in the camera's own coordinates (x right, y up, z forward).
    static constexpr size_t kPointCount = 23;
    static const Vector3D kPoints[kPointCount];

    explicit CCameraIcon(const Matrix4D* matrix = nullptr) : matrix_(matrix) {}

    // The transform of the figure (not owned); without one the figure stands at the origin.
    void SetMatrix(const Matrix4D* matrix) { matrix_ = matrix; }
    void SetPen(const CPen& pen) { pen_ = pen; }
    const CPen& Pen() const { return pen_; }

    // Selects the pen, draws the three strokes with the current pen and restores the pen.
    void Draw(CDeviceContext& dc, CPreviewRenderer& renderer) override;

private:
    const Matrix4D* matrix_;
    CPen pen_;
};

}  // namespace nimbrel
