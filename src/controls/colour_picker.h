// CColorPicker (template 158): the picking half of the colour editor, a hue/saturation field
// beside a lightness bar, both working on the editor's CColorModel. Each part tells the picker
// with NM_COLOR_SYNC after the user changed the model; the picker updates the other part and
// passes the change up with its template number.
#pragma once

#include <memory>

#include "controls/colour_model.h"
#include "controls/control_drawing.h"
#include "platform/gfx/device_context.h"
#include "platform/gfx/image.h"
#include "platform/ui/dialog.h"

namespace nimbrel {

// The field of hues (left to right, 0 to 360) and saturations (top to bottom, 1 to 0) at
// lightness 0.5, with a ring marking the model's hue and saturation. Pressing either button
// captures the mouse; until release every press and move picks the hue and saturation under
// the cursor, clamped to the field.
class CHueSaturationField : public CWnd {
public:
    void SetModel(CColorModel* model) { model_ = model; }
    void SetColours(const ControlColours& colours) { colours_ = colours; }
    // The model changed elsewhere: redraw.
    void Refresh() { Invalidate(); }

    // Draws the image over the whole client area, a sunken frame on its edge pixels and the
    // ring; in client coordinates.
    void Paint(CDeviceContext& dc);
    void OnPaint(CDeviceContext& dc) override { Paint(dc); }
    // Centre of the ring: (hue x W / 360, (1 - saturation) x H).
    Point MarkerCentre() const;

    // The image of a field of that size, shared by every field of that size and made on the
    // first request: colour HLSToRGB(360 x / W, 0.5, 1 - y / H) at column x, row y.
    static std::shared_ptr<const CImage> SharedImage(int width, int height);
    static void BuildImage(CImage& image, int width, int height);

protected:
    void OnLButtonDown(unsigned, Point p) override { Press(p); }
    void OnRButtonDown(unsigned, Point p) override { Press(p); }
    void OnLButtonDblClk(unsigned, Point p) override { Press(p); }
    void OnRButtonDblClk(unsigned, Point p) override { Press(p); }
    void OnMouseMove(unsigned, Point p) override;
    void OnLButtonUp(unsigned, Point) override { ReleaseCapture(); }
    void OnRButtonUp(unsigned, Point) override { ReleaseCapture(); }

private:
    void Press(Point p);
    void Pick(Point p);

    CColorModel* model_ = nullptr;
    ControlColours colours_;
    std::shared_ptr<const CImage> image_;
};

// The bar of lightnesses (bottom to top, 0 to 1) at the model's hue and saturation, with two
// triangles beside it at the model's lightness. The gradient lies 5 pixels inside the control
// on every side. Pressing and dragging picks the lightness under the cursor, to two decimals.
class CLightnessBar : public CWnd {
public:
    static constexpr int kInset = 5;

    void SetModel(CColorModel* model) { model_ = model; }
    void SetColours(const ControlColours& colours) { colours_ = colours; }
    void Refresh() { Invalidate(); }

    void Paint(CDeviceContext& dc);
    void OnPaint(CDeviceContext& dc) override { Paint(dc); }
    Rect GradientRect() const { return GetClientRect().Deflate(kInset, kInset); }
    // Row of the triangles' tips: bottom - (bottom - top - 1) x lightness of the gradient.
    int MarkerY() const;

protected:
    void OnLButtonDown(unsigned, Point p) override { Press(p); }
    void OnRButtonDown(unsigned, Point p) override { Press(p); }
    void OnLButtonDblClk(unsigned, Point p) override { Press(p); }
    void OnRButtonDblClk(unsigned, Point p) override { Press(p); }
    void OnMouseMove(unsigned, Point p) override;
    void OnLButtonUp(unsigned, Point) override { ReleaseCapture(); }
    void OnRButtonUp(unsigned, Point) override { ReleaseCapture(); }

private:
    void Press(Point p);
    void Pick(Point p);

    CColorModel* model_ = nullptr;
    ControlColours colours_;
};

class CColorPicker : public CDialog {
public:
    static constexpr int kTemplate = 158;
    enum Control : int { kField = 1008, kBar = 1017 };

    CColorPicker();

    void SetModel(CColorModel* model);
    CHueSaturationField& Field() { return field_; }
    CLightnessBar& Bar() { return bar_; }

    LResult WindowProc(Msg msg, WParam w, LParam l) override;

protected:
    bool OnInitDialog() override;

private:
    CHueSaturationField field_;
    CLightnessBar bar_;
};

}  // namespace nimbrel
