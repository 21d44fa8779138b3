// The hue/saturation field, the lightness bar and the picker that keeps them in step.
#include "controls/colour_picker.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "controls/colour_templates.h"
#include "project/notifications.h"

namespace nimbrel {

namespace {

Colour ToColour(const RGBColour& c) { return MakeRGB(ChannelByte(c.red), ChannelByte(c.green), ChannelByte(c.blue)); }

void Tell(CWnd& part, WParam from)
{
    if (CWnd* parent = part.GetParent()) parent->SendMessage(NM_COLOR_SYNC, from);
}

}  // namespace

// ---- hue/saturation field ----

void CHueSaturationField::BuildImage(CImage& image, int width, int height)
{
    if (!image.Create(width, height)) return;
    for (int y = 0; y < height; ++y) {
        Colour* row = image.Row(y);
        const double s = 1.0 - static_cast<double>(y) / height;
        for (int x = 0; x < width; ++x) row[x] = ToColour(HLSToRGB(360.0 * x / width, 0.5, s));
    }
}

std::shared_ptr<const CImage> CHueSaturationField::SharedImage(int width, int height)
{
    // Every field of one template has the same size, so one image serves them all; a field of
    // another size gets its own and the next request of the first size makes that one again.
    static std::mutex mutex;
    static std::weak_ptr<const CImage> shared;
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<const CImage> image = shared.lock();
    if (image && image->Width() == width && image->Height() == height) return image;
    auto made = std::make_shared<CImage>();
    BuildImage(*made, width, height);
    shared = made;
    return made;
}

Point CHueSaturationField::MarkerCentre() const
{
    const Rect r = GetClientRect();
    if (!model_) return {0, 0};
    return {static_cast<int>(model_->Hue() * r.Width() / 360.0),
            static_cast<int>((1.0 - model_->Saturation()) * r.Height())};
}

void CHueSaturationField::Paint(CDeviceContext& dc)
{
    const Rect r = GetClientRect();
    if (r.IsEmpty()) return;
    if (!image_ || image_->Width() != r.Width() || image_->Height() != r.Height())
        image_ = SharedImage(r.Width(), r.Height());
    if (!image_->Empty()) dc.BitBlt(0, 0, r.Width(), r.Height(), *image_, 0, 0);
    DrawSunkenFrame(dc, r, colours_);
    if (!model_) return;
    // The ring: two-pixel ticks on the axes at distances 3 and 4, one pixel on the diagonals.
    const Point c = MarkerCentre();
    constexpr Colour kBlack = MakeRGB(0, 0, 0);
    for (int d = 3; d <= 4; ++d) {
        dc.SetPixel(c.x - d, c.y, kBlack);
        dc.SetPixel(c.x + d, c.y, kBlack);
        dc.SetPixel(c.x, c.y - d, kBlack);
        dc.SetPixel(c.x, c.y + d, kBlack);
    }
    for (int sx : {-2, 2})
        for (int sy : {-2, 2}) dc.SetPixel(c.x + sx, c.y + sy, kBlack);
}

void CHueSaturationField::Press(Point p)
{
    SetCapture();
    Pick(p);
}

void CHueSaturationField::OnMouseMove(unsigned, Point p)
{
    if (HasCapture()) Pick(p);
}

void CHueSaturationField::Pick(Point p)
{
    const Rect r = GetClientRect();
    if (!model_ || r.IsEmpty()) return;
    const double hue = std::clamp(360.0 * p.x / r.Width(), 0.0, 360.0);
    const double saturation = std::clamp(1.0 - static_cast<double>(p.y) / r.Height(), 0.0, 1.0);
    model_->SetHLS(hue, saturation, model_->Lightness());
    Invalidate();
    Tell(*this, GetDlgCtrlID());
}

// ---- lightness bar ----

int CLightnessBar::MarkerY() const
{
    const Rect g = GradientRect();
    const double l = model_ ? model_->Lightness() : 0.0;
    return g.bottom - static_cast<int>(std::lround((g.bottom - g.top - 1) * l));
}

void CLightnessBar::Paint(CDeviceContext& dc)
{
    const Rect r = GetClientRect();
    if (r.IsEmpty()) return;
    dc.FillRect(r, CBrush(colours_.face));
    DrawSunkenFrame(dc, r, colours_);
    const Rect g = GradientRect();
    if (g.IsEmpty() || !model_) return;
    const int height = g.Height();
    for (int i = 0; i < height; ++i) {
        const double l = static_cast<double>(i) / height;
        const Colour c = ToColour(HLSToRGB(model_->Hue(), l, model_->Saturation()));
        DrawHLine(dc, g.left, g.right, g.bottom - 1 - i, c);
    }
    // Triangles pointing at the gradient, their tips one pixel away from it.
    constexpr Colour kBlack = MakeRGB(0, 0, 0);
    const int y = MarkerY();
    for (int k = 0; k < 3; ++k) {
        DrawVLine(dc, g.left - 2 - k, y - k, y + k + 1, kBlack);
        DrawVLine(dc, g.right + 1 + k, y - k, y + k + 1, kBlack);
    }
}

void CLightnessBar::Press(Point p)
{
    SetCapture();
    Pick(p);
}

void CLightnessBar::OnMouseMove(unsigned, Point p)
{
    if (HasCapture()) Pick(p);
}

void CLightnessBar::Pick(Point p)
{
    const Rect g = GradientRect();
    if (!model_ || g.IsEmpty()) return;
    double l = 1.0 + static_cast<double>(p.y - kInset) / (g.top - g.bottom);
    l = std::clamp(std::round(l * 100.0) / 100.0, 0.0, 1.0);
    model_->SetHLS(model_->Hue(), model_->Saturation(), l);
    Invalidate();
    Tell(*this, GetDlgCtrlID());
}

// ---- picker ----

CColorPicker::CColorPicker() : CDialog(kColorPickerTemplate) {}

void CColorPicker::SetModel(CColorModel* model)
{
    field_.SetModel(model);
    bar_.SetModel(model);
}

bool CColorPicker::OnInitDialog()
{
    field_.SubclassDlgItem(kField, *this);
    bar_.SubclassDlgItem(kBar, *this);
    return true;
}

LResult CColorPicker::WindowProc(Msg msg, WParam w, LParam l)
{
    if (msg != NM_COLOR_SYNC) return CDialog::WindowProc(msg, w, l);
    if (w == kField || w == kBar) {
        // One part changed the model: the other follows, then the editor hears of it.
        if (w == kField) bar_.Refresh();
        else field_.Refresh();
        if (CWnd* parent = GetParent()) parent->SendMessage(NM_COLOR_SYNC, kTemplate);
    } else {
        field_.Refresh();
        bar_.Refresh();
    }
    return 0;
}

}  // namespace nimbrel
