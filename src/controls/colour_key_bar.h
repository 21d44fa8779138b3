// CColorKeyBar: the horizontal strip that shows a CColorPath over a range of key values: a strip
// of the path's colours above a strip of its alpha as grey, a marker above and below the strips
// for every key in the range (the selected key's in blue and one row larger), and the values at
// the left end, the middle and the right end. With the mouse the user selects a key and drags it
// (Shift drags a copy), pans the range (Control) or zooms it around the cursor (Alt); a right
// click asks the owner for a new key (plain), resets the range to the path (Alt) or moves the
// start to 0 (Control). The bar never changes colours; its owner (the parent) reacts to its
// notifications NM_KEY_SELECTED, NM_RANGE_CHANGED, NM_KEY_MOVED and NM_ADD_KEY_AT.
#pragma once

#include "controls/control_drawing.h"
#include "platform/gfx/device_context.h"
#include "platform/gfx/image.h"
#include "platform/ui/window.h"
#include "simulation/color_path.h"

namespace nimbrel {

class CColorKeyBar : public CWnd {
public:
    // The strips run from x = kStripMargin to width - kStripMargin.
    static constexpr int kStripMargin = 6;
    // A key is picked within this many pixels' worth of value of the cursor.
    static constexpr int kPickPixels = 5;
    // Cursor shapes the owner may ask for while Control or Alt is held (cursor resources).
    static constexpr int kArrowCursor = kCursorArrow;
    static constexpr int kControlCursor = kCursorControl;
    static constexpr int kAltCursor = kCursorAlt;

    CColorKeyBar() = default;
    ~CColorKeyBar() override;

    // Shows `path` (not owned; null shows none) over the range the path spans (PathRange),
    // with no key selected; sends NM_RANGE_CHANGED.
    void SetPath(CColorPath* path);
    CColorPath* Path() const { return path_; }
    // Shows the range from `start` to `end`, redraws and sends NM_RANGE_CHANGED. Refused
    // (false, nothing changes) unless both are finite numbers and end > start.
    bool SetRange(double start, double end);
    // The range of the path as SetPath takes it; sends NM_RANGE_CHANGED.
    void ResetRange();
    double RangeStart() const { return start_; }
    double RangeEnd() const { return end_; }
    double ValuePerPixel() const;
    double PickTolerance() const { return kPickPixels * ValuePerPixel(); }

    // The selected key must be a key of the path (anything else counts as none).
    void SetSelectedKey(ColorKey* key, bool redraw = true);
    ColorKey* SelectedKey() const;

    // The image is rebuilt at the next Paint.
    void Redraw();
    // Copies the image (rebuilt first when stale) to `dc` in client coordinates.
    void Paint(CDeviceContext& dc);
    void OnPaint(CDeviceContext& dc) override { Paint(dc); }
    const CImage& Image();
    void SetColours(const ControlColours& colours);

    // ---- geometry (client coordinates) ----
    int StripWidth() const;
    // The inside of the colour and alpha strips, without their black frames.
    Rect ColourStripRect() const;
    Rect AlphaStripRect() const;
    // Both strips with their frames: where right clicks count.
    Rect StripsRect() const;
    int MarkerX(double value) const;
    double ValueAt(int x) const;

    bool IsDragging() const { return drag_ != Drag::kNone; }
    void SetCursorShape(int cursor) { cursor_ = cursor; }
    int CursorShape() const override { return cursor_; }

    // The range shown for a path: first to last key value; 0 to 5 without keys. A path that
    // spans less than 1e-10 ends at 5, or 5 above its first key when that lies at 5 or beyond.
    static void PathRange(const CColorPath& path, double& start, double& end);

protected:
    void OnLButtonDown(unsigned flags, Point p) override { Press(flags, p); }
    void OnLButtonDblClk(unsigned flags, Point p) override { Press(flags, p); }
    void OnLButtonUp(unsigned, Point) override { EndDrag(true); }
    void OnRButtonDown(unsigned flags, Point p) override;
    void OnMouseMove(unsigned flags, Point p) override;
    void OnKillFocus(CWnd* next) override;
    void OnCaptureChanged(CWnd* newCapture) override;
    void OnDestroy() override { EndDrag(false); }

private:
    enum class Drag { kNone, kKey, kPan, kZoom };
    struct Layout {
        Rect colour;
        Rect alpha;
    };

    Layout ComputeLayout() const;
    void Rebuild();
    void DrawMarker(CDeviceContext& dc, const Layout& layout, double value, bool selected);
    bool IsKeyOfPath(const ColorKey* key) const;
    ColorKey* NearestKey(double value) const;
    bool OtherKeyNear(double value, const ColorKey* except) const;
    ColorKey* InsertCopy(const ColorKey& key);
    void IncludeInRange(double value);
    void Notify(int msg, WParam w, LParam l);

    void Press(unsigned flags, Point p);
    void BeginDrag(Drag kind, Point client);
    void EndDrag(bool onMarker);
    void DragKey(int dx);

    CColorPath* path_ = nullptr;
    double start_ = 0.0;
    double end_ = 5.0;
    ColorKey* selected_ = nullptr;
    ControlColours colours_;
    CImage image_;
    bool stale_ = true;
    Drag drag_ = Drag::kNone;
    Point held_;  // screen point where the cursor is held during a drag
    bool cursorHidden_ = false;
    int cursor_ = kArrowCursor;
};

}  // namespace nimbrel
