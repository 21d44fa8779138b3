// CDrawable: anything the preview draws (items, particle sets, the grid, labels), and the
// draw list that holds them, highest priority first.
#pragma once

#include "containers/named_list.h"
#include "platform/gfx/device_context.h"
#include "project/project_item.h"

namespace nimbrel {

class CPreviewRenderer;

class CDrawable {
public:
    virtual ~CDrawable() = default;
    // Draws through the renderer's 3D operations into `dc`.
    virtual void Draw(CDeviceContext& dc, CPreviewRenderer& renderer) = 0;

protected:
    CDrawable() = default;
    CDrawable(const CDrawable&) = default;
    CDrawable& operator=(const CDrawable&) = default;
};

// The draw list is DrawList (project/project_item.h), a CNamedList of drawables. Entries do
// not own their drawables. Insert (priority) replaces an entry of the same drawable and keeps
// equal priorities in insertion order; the list is drawn front to back, so lower priorities
// are drawn over higher ones.

}  // namespace nimbrel
