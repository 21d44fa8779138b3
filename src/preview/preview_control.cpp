// The preview control: attach, draw list rebuild, refresh and present.
#include "preview/preview_control.h"

#include <algorithm>

#include "project/item_type_table.h"
#include "project/view_options.h"

namespace nimbrel {

bool CPreviewControl::Attach(int width, int height, int screenWidth, int screenHeight)
{
    screenCentre_ = {screenWidth / 2, screenHeight / 2};
    picture_.Reset();
    if (width < 2 || height < 2) return false;
    if (!renderer_.CreateOffscreen(Rect{0, 0, width, height}.Deflate(1, 1))) return false;
    if (!picture_.Create(width, height, 0)) return false;
    renderer_.SetColourScheme(&background_);
    return true;
}

CImage CPreviewControl::AreaImage() const
{
    CImage out;
    if (picture_.Empty()) return out;
    if (!out.Create(AreaWidth(), AreaHeight())) return out;
    out.CopyFrom(picture_, 1, 1, AreaWidth(), AreaHeight(), 0, 0);
    return out;
}

void CPreviewControl::SetViewOptions(const CViewOptions& options)
{
    background_ = CBrush(options.backgroundBrush);
    renderer_.SetColourScheme(&background_);
}

void CPreviewControl::RebuildDrawList(const CViewOptions& options, CItemTypeTable& table)
{
    DrawList& list = renderer_.DrawList();
    list.Clear();
    if (options.viewGrid) {
        gridSpacing_ = options.gridSpacing;
        gridCount_ = static_cast<uint16_t>(std::clamp<int32_t>(options.gridSize, 0, 0xFFFF));
        grid_.SetSettings(&gridSpacing_, &gridCount_);
        grid_.SetPen(&options.staticPen);
        list.Insert(&grid_, "Grid", kGridPriority);
    }
    // Items learn which view the preview renders; the shared default view counts as none.
    const CViewSpec* view = &renderer_.CurrentView();
    if (view == &SharedDefaultView()) view = nullptr;
    table.RegisterAllDrawables(list, options, view);
}

void CPreviewControl::Refresh()
{
    renderer_.Redraw();
    Paint();
    ++refreshes_;
}

void CPreviewControl::Paint()
{
    if (!picture_.Empty()) renderer_.Present(picture_, 1, 1);
}

}  // namespace nimbrel
