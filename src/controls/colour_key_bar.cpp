// The colour key bar: range, layout, picture, and the mouse's picks, drags, pans and zooms.
#include "controls/colour_key_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "platform/ui/ui_context.h"
#include "project/notifications.h"

namespace nimbrel {

namespace {

constexpr Colour kBlack = MakeRGB(0, 0, 0);
constexpr Colour kSelectedBlue = MakeRGB(0, 0, 255);
// Rows above and below the strips kept for the markers (the larger marker is 4 rows high).
constexpr int kMarkerRoom = 5;
constexpr int kMarkerRows = 3;
// Keys closer than this count as one value.
constexpr double kSameValue = 1e-10;
// A zoom never narrows the range below this span.
constexpr double kMinimumSpan = 1e-10;
// Bound on the one-pixel steps that look for a free value.
constexpr int kMaxValueSteps = 10000;

std::string FormatLabel(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%-.3g", v);
    return text;
}

}  // namespace

CColorKeyBar::~CColorKeyBar()
{
    // Here the window still is a key bar, so a running drag gives the cursor back.
    DestroyWindow();
}

// ---- path and range ----

void CColorKeyBar::PathRange(const CColorPath& path, double& start, double& end)
{
    if (path.Empty()) {
        start = 0.0;
        end = 5.0;
        return;
    }
    start = path.Key(0).value;
    end = path.Key(path.KeyCount() - 1).value;
    if (end - start < kSameValue) end = start < 5.0 ? 5.0 : start + 5.0;
}

void CColorKeyBar::SetPath(CColorPath* path)
{
    EndDrag(false);
    path_ = path;
    selected_ = nullptr;
    ResetRange();
}

void CColorKeyBar::ResetRange()
{
    double start = 0.0, end = 5.0;
    if (path_) PathRange(*path_, start, end);
    if (!SetRange(start, end)) SetRange(0.0, 5.0);
}

bool CColorKeyBar::SetRange(double start, double end)
{
    if (!std::isfinite(start) || !std::isfinite(end) || !(end > start)) return false;
    start_ = start;
    end_ = end;
    Redraw();
    Notify(NM_RANGE_CHANGED, reinterpret_cast<WParam>(&start_), reinterpret_cast<LParam>(&end_));
    return true;
}

double CColorKeyBar::ValuePerPixel() const
{
    const int width = StripWidth();
    return width > 0 ? (end_ - start_) / width : 0.0;
}

void CColorKeyBar::IncludeInRange(double value)
{
    if (value < start_)
        SetRange(value, end_);
    else if (value > end_)
        SetRange(start_, value);
}

// ---- keys ----

bool CColorKeyBar::IsKeyOfPath(const ColorKey* key) const
{
    if (!key || !path_) return false;
    for (size_t i = 0; i < path_->KeyCount(); ++i)
        if (&path_->Key(i) == key) return true;
    return false;
}

void CColorKeyBar::SetSelectedKey(ColorKey* key, bool redraw)
{
    selected_ = IsKeyOfPath(key) ? key : nullptr;
    if (redraw) Redraw();
}

ColorKey* CColorKeyBar::SelectedKey() const { return IsKeyOfPath(selected_) ? selected_ : nullptr; }

ColorKey* CColorKeyBar::NearestKey(double value) const
{
    if (!path_) return nullptr;
    const double tolerance = PickTolerance();
    ColorKey* best = nullptr;
    double bestDistance = 0.0;
    for (size_t i = 0; i < path_->KeyCount(); ++i) {
        ColorKey& k = path_->Key(i);
        const double d = std::fabs(k.value - value);
        if (d <= tolerance && (!best || d < bestDistance)) {
            best = &k;
            bestDistance = d;
        }
    }
    return best;
}

bool CColorKeyBar::OtherKeyNear(double value, const ColorKey* except) const
{
    for (size_t i = 0; i < path_->KeyCount(); ++i) {
        const ColorKey& k = path_->Key(i);
        if (&k != except && std::fabs(k.value - value) <= kSameValue) return true;
    }
    return false;
}

ColorKey* CColorKeyBar::InsertCopy(const ColorKey& key)
{
    std::unique_ptr<ColorKey> copy(new (std::nothrow) ColorKey(key));
    if (!copy) return nullptr;
    const double step = ValuePerPixel();
    // Each refusal is a key at that value, so there are at most as many refusals as keys.
    for (size_t tries = 0; tries <= path_->KeyCount(); ++tries) {
        if (ColorKey* placed = path_->Insert(copy)) {
            path_->RecomputeSegments();
            return placed;
        }
        const double next = copy->value + step;
        if (!(next > copy->value)) return nullptr;  // one pixel's worth no longer moves it
        copy->value = next;
    }
    return nullptr;
}

// ---- geometry ----

int CColorKeyBar::StripWidth() const { return GetClientRect().Width() - 2 * kStripMargin; }

CColorKeyBar::Layout CColorKeyBar::ComputeLayout() const
{
    // From the top: the frame, the markers' room, the colour strip, the shared frame line,
    // the alpha strip, the markers' room, then one line of text above the bottom frame. The
    // block of strips and markers is centred in what the text leaves.
    const Rect client = GetClientRect();
    const int availTop = 1;
    const int availBottom = client.bottom - 1 - (GetContext() ? GetContext()->LineHeight() : kLineHeight);
    const int avail = availBottom - availTop;
    const int content = std::max(2, avail - 2 * kMarkerRoom - 3);
    const int block = content + 2 * kMarkerRoom + 3;
    const int top = availTop + (avail - block) / 2 + kMarkerRoom + 1;
    const int colourRows = content / 2;
    Layout l;
    l.colour = {kStripMargin, top, client.right - kStripMargin, top + colourRows};
    l.alpha = {kStripMargin, l.colour.bottom + 1, client.right - kStripMargin, top + content + 1};
    return l;
}

Rect CColorKeyBar::ColourStripRect() const { return ComputeLayout().colour; }
Rect CColorKeyBar::AlphaStripRect() const { return ComputeLayout().alpha; }

Rect CColorKeyBar::StripsRect() const
{
    const Layout l = ComputeLayout();
    return {l.colour.left - 1, l.colour.top - 1, l.colour.right + 1, l.alpha.bottom + 1};
}

int CColorKeyBar::MarkerX(double value) const
{
    const double span = end_ - start_;
    double x = kStripMargin + (span > 0.0 ? (value - start_) * StripWidth() / span : 0.0);
    // Far-off values stay far off without overflowing the conversion.
    x = std::clamp(std::isnan(x) ? 0.0 : x, -1e6, 1e6);
    return static_cast<int>(std::lround(x));
}

double CColorKeyBar::ValueAt(int x) const { return start_ + (x - kStripMargin) * ValuePerPixel(); }

// ---- picture ----

void CColorKeyBar::SetColours(const ControlColours& colours)
{
    colours_ = colours;
    Redraw();
}

void CColorKeyBar::Redraw()
{
    stale_ = true;
    Invalidate();
}

const CImage& CColorKeyBar::Image()
{
    const Rect r = GetClientRect();
    if (stale_ || image_.Width() != r.Width() || image_.Height() != r.Height()) Rebuild();
    return image_;
}

void CColorKeyBar::Paint(CDeviceContext& dc)
{
    const CImage& image = Image();
    if (!image.Empty()) dc.BitBlt(0, 0, image.Width(), image.Height(), image, 0, 0);
}

void CColorKeyBar::DrawMarker(CDeviceContext& dc, const Layout& layout, double value, bool selected)
{
    const int x = MarkerX(value);
    const int rows = selected ? kMarkerRows + 1 : kMarkerRows;
    const Colour c = selected ? kSelectedBlue : kBlack;
    // Tips one pixel off the strips' frame, widening outwards.
    const int above = layout.colour.top - 2;
    const int below = layout.alpha.bottom + 1;
    for (int k = 0; k < rows; ++k) {
        DrawHLine(dc, x - k, x + k + 1, above - k, c);
        DrawHLine(dc, x - k, x + k + 1, below + k, c);
    }
}

void CColorKeyBar::Rebuild()
{
    stale_ = false;
    const Rect client = GetClientRect();
    if (image_.Width() != client.Width() || image_.Height() != client.Height())
        if (!image_.Create(client.Width(), client.Height())) return;
    if (image_.Empty()) return;
    CDeviceContext dc(&image_);
    // The values are written in the windows' font, at the dialogs' scale.
    if (CUiContext* ctx = GetContext()) dc.SetFont(ctx->PaintFont());
    dc.FillRect(client, CBrush(colours_.face));
    DrawSunkenFrame(dc, client, colours_);
    if (!path_) return;
    path_->RecomputeSegments();
    const Layout l = ComputeLayout();

    // The three values along the bottom.
    dc.SetTextColour(colours_.text);
    dc.SetBackgroundMode(BackgroundMode::kTransparent);
    const int textY = client.bottom - 2;
    dc.SetTextAlign(kAlignLeft | kAlignBottom);
    dc.TextOut(kStripMargin, textY, FormatLabel(start_));
    dc.SetTextAlign(kAlignCenter | kAlignBottom);
    dc.TextOut(kStripMargin + StripWidth() / 2, textY, FormatLabel((start_ + end_) / 2.0));
    dc.SetTextAlign(kAlignRight | kAlignBottom);
    dc.TextOut(client.right - kStripMargin, textY, FormatLabel(end_));

    // The strips, one colour per column, runs of one colour filled at once.
    const double vpp = ValuePerPixel();
    int runStart = l.colour.left, alphaStart = l.colour.left;
    Colour run = 0, alphaRun = 0;
    for (int x = l.colour.left; x <= l.colour.right; ++x) {
        Colour c = run, a = alphaRun;
        if (x < l.colour.right) {
            const uint32_t packed = path_->Evaluate(start_ + (x - kStripMargin) * vpp);
            c = RGBOf(packed);
            a = MakeRGB(AlphaOf(packed), AlphaOf(packed), AlphaOf(packed));
        }
        if (x == l.colour.left) {
            run = c;
            alphaRun = a;
        }
        if (c != run || x == l.colour.right) {
            dc.FillRect({runStart, l.colour.top, x, l.colour.bottom}, CBrush(run));
            runStart = x;
            run = c;
        }
        if (a != alphaRun || x == l.colour.right) {
            dc.FillRect({alphaStart, l.alpha.top, x, l.alpha.bottom}, CBrush(alphaRun));
            alphaStart = x;
            alphaRun = a;
        }
    }
    DrawFrame(dc, {l.colour.left - 1, l.colour.top - 1, l.colour.right + 1, l.colour.bottom + 1}, kBlack, kBlack);
    DrawFrame(dc, {l.alpha.left - 1, l.alpha.top - 1, l.alpha.right + 1, l.alpha.bottom + 1}, kBlack, kBlack);

    // Markers of the keys in the range; the selected one last, so it lies on top.
    const ColorKey* selected = SelectedKey();
    for (size_t i = 0; i < path_->KeyCount(); ++i) {
        const ColorKey& k = path_->Key(i);
        if (&k != selected && k.value >= start_ && k.value <= end_) DrawMarker(dc, l, k.value, false);
    }
    if (selected && selected->value >= start_ && selected->value <= end_) DrawMarker(dc, l, selected->value, true);
}

// ---- mouse ----

void CColorKeyBar::Notify(int msg, WParam w, LParam l)
{
    if (CWnd* parent = GetParent()) parent->SendMessage(static_cast<Msg>(msg), w, l);
}

void CColorKeyBar::Press(unsigned flags, Point p)
{
    if (!path_ || drag_ != Drag::kNone || !GetContext()) return;
    // Taking the focus lets an edit field that had it store its value first.
    SetFocus();
    if (!path_ || !GetContext()) return;
    if (GetContext()->Modifiers() & kModAlt) {
        BeginDrag(Drag::kZoom, p);
        return;
    }
    if (flags & kModControl) {
        BeginDrag(Drag::kPan, p);
        return;
    }
    ColorKey* key = NearestKey(ValueAt(p.x));
    if (!key) return;
    if (flags & kModShift) {
        key = InsertCopy(*key);
        if (!key) return;
    }
    selected_ = key;
    Notify(NM_KEY_SELECTED, reinterpret_cast<WParam>(key), 0);
    if (!IsKeyOfPath(key)) return;  // the owner took the key away
    IncludeInRange(key->value);
    Redraw();
    BeginDrag(Drag::kKey, {MarkerX(key->value), p.y});
}

void CColorKeyBar::BeginDrag(Drag kind, Point client)
{
    CUiContext* ctx = GetContext();
    held_ = ClientToScreen(client);
    ctx->GetCursor().SetPos(held_);
    if (!cursorHidden_) {
        ctx->GetCursor().Show(false);
        cursorHidden_ = true;
    }
    drag_ = kind;
    SetCapture();
    ctx->SetRelativeMouseMode(true);
}

void CColorKeyBar::EndDrag(bool onMarker)
{
    if (drag_ == Drag::kNone) return;
    drag_ = Drag::kNone;  // first, so that the capture change below finds the drag over
    CUiContext* ctx = GetContext();
    if (!ctx) return;
    ctx->SetRelativeMouseMode(false);
    if (onMarker) {
        const ColorKey* key = SelectedKey();
        Point at = held_;
        if (key && key->value >= start_ && key->value <= end_)
            at = ClientToScreen(Point{MarkerX(key->value), ScreenToClient(held_).y});
        ctx->GetCursor().SetPos(at);
    }
    if (cursorHidden_) {
        ctx->GetCursor().Show(true);
        cursorHidden_ = false;
    }
    ReleaseCapture();
}

void CColorKeyBar::OnMouseMove(unsigned, Point p)
{
    if (drag_ == Drag::kNone || !GetContext()) return;
    const Point heldClient = ScreenToClient(held_);
    const int dx = p.x - heldClient.x;
    if (dx == 0) return;
    GetContext()->GetCursor().SetPos(held_);
    const double vpp = ValuePerPixel();
    switch (drag_) {
    case Drag::kKey: DragKey(dx); break;
    case Drag::kPan: {
        double start = start_ - dx * vpp, end = end_ - dx * vpp;
        if (start < 0.0) {
            end = end_ - start_;
            start = 0.0;
        }
        SetRange(start, end);
        break;
    }
    case Drag::kZoom: {
        const double d = std::clamp(static_cast<double>(dx) / StripWidth(), -0.5, 0.5);
        const double v = ValueAt(heldClient.x);
        const double start = std::max(0.0, v - (v - start_) * (1.0 + d));
        const double end = v + (end_ - v) * (1.0 + d);
        if (end - start >= kMinimumSpan) SetRange(start, end);
        break;
    }
    case Drag::kNone: break;
    }
}

void CColorKeyBar::DragKey(int dx)
{
    ColorKey* key = SelectedKey();
    if (!key) {
        EndDrag(false);
        return;
    }
    const double vpp = ValuePerPixel();
    const double step = dx > 0 ? vpp : -vpp;
    double value = std::max(0.0, key->value + dx * vpp);
    // A value another key holds is skipped, one pixel's worth at a time in the direction of the
    // movement; below 0 there is no free value and the key stays.
    for (int steps = 0; OtherKeyNear(value, key); ++steps) {
        const double next = value + step;
        if (next < 0.0 || next == value || steps >= kMaxValueSteps) return;
        value = next;
    }
    if (value == key->value) return;
    std::unique_ptr<ColorKey> owned = path_->Remove(key);
    const double old = owned->value;
    owned->value = value;
    ColorKey* placed = path_->Insert(owned);
    if (!placed) {
        owned->value = old;
        placed = path_->Insert(owned);
    }
    selected_ = placed;
    path_->RecomputeSegments();
    if (!placed) {
        EndDrag(false);
        return;
    }
    Notify(NM_KEY_MOVED, reinterpret_cast<WParam>(placed), 0);
    IncludeInRange(placed->value);
    Redraw();
}

void CColorKeyBar::OnRButtonDown(unsigned flags, Point p)
{
    if (!path_ || drag_ != Drag::kNone || !GetContext() || !StripsRect().Contains(p)) return;
    if (GetContext()->Modifiers() & kModAlt) {
        ResetRange();
    } else if (flags & kModControl) {
        SetRange(0.0, end_ - start_);
    } else {
        double value = ValueAt(p.x);
        Notify(NM_ADD_KEY_AT, p.x, reinterpret_cast<LParam>(&value));
    }
}

void CColorKeyBar::OnKillFocus(CWnd* next)
{
    EndDrag(false);
    CWnd::OnKillFocus(next);
}

void CColorKeyBar::OnCaptureChanged(CWnd* newCapture)
{
    if (newCapture != this) EndDrag(false);
}

}  // namespace nimbrel
