// CGridDrawable: the ground grid in the plane y = 0 with its "+X", "-X", "+Z", "-Z" labels.
#pragma once

#include <cstdint>

#include "platform/gfx/device_context.h"
#include "preview/drawable.h"

namespace nimbrel {

class CGridDrawable : public CDrawable {
public:
    CGridDrawable() = default;

    // Where the grid reads its spacing (metres) and its count of lines on each side of the
    // origin; both are read at every draw. Without either the grid draws nothing.
    void SetSettings(const double* spacing, const uint16_t* count)
    {
        spacing_ = spacing;
        count_ = count;
    }
    // The pen for lines and labels (not owned); null keeps the pen that is selected.
    void SetPen(const CPen* pen) { pen_ = pen; }
    const CPen* Pen() const { return pen_; }
    void SetLabels(bool on) { labels_ = on; }
    bool Labels() const { return labels_; }

    void Draw(CDeviceContext& dc, CPreviewRenderer& renderer) override;

private:
    const double* spacing_ = nullptr;
    const uint16_t* count_ = nullptr;
    const CPen* pen_ = nullptr;
    bool labels_ = true;
};

}  // namespace nimbrel
