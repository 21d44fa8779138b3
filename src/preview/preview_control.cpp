// The preview control: attach, draw list rebuild, refresh and present.
#include "preview/preview_control.h"

#include <algorithm>

#include "platform/gfx/font.h"
#include "platform/ui/ui_context.h"
#include "preview/view_spec.h"
#include "project/item_page.h"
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
    CopyAreaImage(out);
    return out;
}

bool CPreviewControl::CopyAreaImage(CImage& out) const
{
    if (picture_.Empty()) {
        out.Reset();
        return false;
    }
    return out.AssignBlock(picture_, 1, 1, AreaWidth(), AreaHeight());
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

// ---- CPreviewWindow ----

CPreviewWindow::~CPreviewWindow() { EndDrag(); }

bool CPreviewWindow::Attach(int id, CWnd& parent)
{
    if (!SubclassDlgItem(id, parent)) return false;
    const Size screen = GetContext()->ScreenSize();
    const Rect r = GetClientRect();
    return preview_.Attach(r.Width(), r.Height(), screen.cx, screen.cy);
}

void CPreviewWindow::OnPaint(CDeviceContext& dc)
{
    const CImage& picture = preview_.Picture();
    if (picture.Empty()) {
        dc.FillRect(GetClientRect(), CBrush(0));
        return;
    }
    dc.BitBlt(0, 0, picture.Width(), picture.Height(), picture, 0, 0);
    // The frame stays black whatever the picture holds at its edge.
    const Rect r = GetClientRect();
    dc.FillRect({r.left, r.top, r.right, r.top + 1}, CBrush(0));
    dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, CBrush(0));
    dc.FillRect({r.left, r.top, r.left + 1, r.bottom}, CBrush(0));
    dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, CBrush(0));
    if (!overlay_) return;
    const std::string text = overlay_();
    if (text.empty()) return;
    // Black or white, whichever stands out from the background.
    const Colour back = preview_.Renderer().ColourScheme().colour;
    const unsigned light = RedOf(back) * 3 + GreenOf(back) * 6 + BlueOf(back);
    const Colour ink = light > 128 * 10 ? MakeRGB(0, 0, 0) : MakeRGB(255, 255, 255);
    const unsigned oldAlign = dc.SetTextAlign(kAlignLeft | kAlignBottom);
    const Colour oldColour = dc.SetTextColour(ink);
    const BackgroundMode oldMode = dc.SetBackgroundMode(BackgroundMode::kTransparent);
    const Rect old = dc.IntersectClipRect(r.Deflate(1, 1));
    dc.TextOut(r.left + 4 * DialogScale(), r.bottom - 3 * DialogScale(), text);
    dc.SetClipRect(old);
    dc.SetBackgroundMode(oldMode);
    dc.SetTextColour(oldColour);
    dc.SetTextAlign(oldAlign);
}

void CPreviewWindow::Changed()
{
    Invalidate();
    if (changed_) changed_();
}

void CPreviewWindow::Press(unsigned button)
{
    // A press while another button is held changes nothing.
    if (buttons_ != 0 || !GetContext()) return;
    buttons_ = button;
    // The keys go to the preview after a click in it (Left and Right step through time).
    SetFocus();
    Cursor& cursor = GetContext()->GetCursor();
    saved_ = cursor.GetPos();
    cursor.Show(false);
    cursor.SetPos(preview_.ScreenCentre());
    SetCapture();
}

void CPreviewWindow::EndDrag()
{
    if (buttons_ == 0 || ending_) return;
    ending_ = true;
    buttons_ = 0;
    ReleaseCapture();
    if (CUiContext* ctx = GetContext()) {
        ctx->GetCursor().SetPos(saved_);
        ctx->GetCursor().Show(true);
    }
    ending_ = false;
}

void CPreviewWindow::Release(unsigned button)
{
    if (!(buttons_ & button)) return;
    buttons_ &= ~button;
    if (buttons_ != 0) return;
    buttons_ = button;  // EndDrag ends a drag that is still recorded
    EndDrag();
}

void CPreviewWindow::OnCaptureChanged(CWnd*)
{
    // Someone else took the mouse: the drag ends as if released.
    if (!ending_) EndDrag();
}

void CPreviewWindow::OnMouseMove(unsigned flags, Point p)
{
    if (buttons_ == 0 || !GetContext()) return;
    // The release was missed: no button is down any more.
    if (!(flags & (kMouseLeft | kMouseRight))) {
        EndDrag();
        return;
    }
    const Point screen = ClientToScreen(p);
    const Point centre = preview_.ScreenCentre();
    if (screen == centre) return;
    GetContext()->GetCursor().SetPos(centre);
    const int dx = screen.x - centre.x;
    const int dy = centre.y - screen.y;
    if (CItemPage* page = preview_.DragTarget()) page->DragActive(dx, dy, static_cast<int>(buttons_));
    preview_.Renderer().Redraw();
    preview_.Paint();
    Changed();
}

bool CPreviewWindow::OnMouseWheel(int notches, Point)
{
    // Only the shared default view is zoomed: a camera's zoom is the camera's own value.
    CViewSpec& view = preview_.Renderer().CurrentView();
    if (&view != &SharedDefaultView() || !view.window) return true;
    const double half = (view.window->max.y - view.window->min.y) / 2.0;
    if (!(half > 0.0)) return true;
    double zoom = 1.0 / half;
    for (int i = 0; i < std::abs(notches) && i < 100; ++i) zoom = notches > 0 ? zoom * kWheelZoomStep : zoom / kWheelZoomStep;
    view.SetZoom(std::clamp(zoom, kMinWheelZoom, kMaxWheelZoom));
    preview_.Refresh();
    Changed();
    return true;
}

}  // namespace nimbrel
