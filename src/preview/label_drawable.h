// CLabelDrawable: a text written at the projection of a world-space point.
#pragma once

#include <string>

#include "geometry/vector3d.h"
#include "preview/drawable.h"

namespace nimbrel {

class CLabelDrawable : public CDrawable {
public:
    CLabelDrawable() = default;
    CLabelDrawable(const Vector3D& point, std::string text) : point_(point), text_(std::move(text)) {}

    void SetPoint(const Vector3D& point) { point_ = point; }
    const Vector3D& GetPoint() const { return point_; }
    void SetText(std::string text) { text_ = std::move(text); }
    const std::string& Text() const { return text_; }

    // Writes the text at the point with the context's alignment and text colour, only when
    // the point is inside the view.
    void Draw(CDeviceContext& dc, CPreviewRenderer& renderer) override;

private:
    Vector3D point_;
    std::string text_;
};

}  // namespace nimbrel
