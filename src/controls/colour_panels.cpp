// The RGB, HSL and alpha panels, the swatch and the value panels that hold them.
#include "controls/colour_panels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/colour_templates.h"
#include "platform/ui/dialog_data.h"
#include "project/notifications.h"

namespace nimbrel {

// ---- what the panels share ----

CColorPanel::CColorPanel(const DialogTemplate& tmpl, std::array<int, 3> fields, std::array<int, 3> spins)
    : CDialog(tmpl), fields_(fields), spins_(spins)
{
}

bool CColorPanel::OnInitDialog()
{
    for (int i = 0; i < 3; ++i) spinButtons_[i].SubclassDlgItem(spins_[static_cast<size_t>(i)], *this);
    Refresh();
    return true;
}

LResult CColorPanel::WindowProc(Msg msg, WParam w, LParam l)
{
    if (msg == NM_COLOR_SYNC) {
        Refresh();
        return 0;
    }
    if (msg == NM_SPIN) {
        const auto it = std::find(spins_.begin(), spins_.end(), static_cast<int>(w));
        if (it != spins_.end() && model_ && CommitTyping()) {
            Step(static_cast<int>(it - spins_.begin()), static_cast<int>(l));
            Refresh();
            TellChanged();
        }
        return 0;
    }
    return CDialog::WindowProc(msg, w, l);
}

bool CColorPanel::OnCommand(int id, int code)
{
    if (std::find(fields_.begin(), fields_.end(), id) != fields_.end()) {
        if (code == kNotifyChange) typed_ = true;
        if (code == kNotifyKillFocus && typed_ && model_ && ReadFields()) {
            typed_ = false;
            Refresh();
            TellChanged();
        }
        return true;
    }
    return CDialog::OnCommand(id, code);
}

bool CColorPanel::CommitTyping()
{
    if (!typed_) return true;
    if (!ReadFields()) return false;
    typed_ = false;
    return true;
}

void CColorPanel::TellChanged()
{
    if (CWnd* parent = GetParent()) parent->SendMessage(NM_COLOR_SYNC, TemplateId());
}

void CColorPanel::ShowField(int index, long value)
{
    SetDlgItemText(fields_[static_cast<size_t>(index)], std::to_string(value));
    typed_ = false;
}

// ---- RGB panel ----

CRGBPanel::CRGBPanel()
    : CColorPanel(kRGBPanelTemplate, {kRedField, kGreenField, kBlueField}, {kRedSpin, kGreenSpin, kBlueSpin})
{
}

void CRGBPanel::Refresh()
{
    if (!model_ || !IsWindow()) return;
    ShowField(0, ChannelByte(model_->Red()));
    ShowField(1, ChannelByte(model_->Green()));
    ShowField(2, ChannelByte(model_->Blue()));
}

bool CRGBPanel::ReadFields()
{
    int r = 0, g = 0, b = 0;
    if (!ReadIntField(*this, kRedField, r, 0, 255) || !ReadIntField(*this, kGreenField, g, 0, 255) ||
        !ReadIntField(*this, kBlueField, b, 0, 255))
        return false;
    model_->SetRGB(r / 255.0, g / 255.0, b / 255.0);
    return true;
}

void CRGBPanel::Step(int index, int step)
{
    double c[3] = {model_->Red(), model_->Green(), model_->Blue()};
    c[index] = std::clamp(c[index] + step / 255.0, 0.0, 1.0);
    model_->SetRGB(c[0], c[1], c[2]);
}

// ---- HSL panel ----

CHSLPanel::CHSLPanel()
    : CColorPanel(kHSLPanelTemplate, {kHueField, kSaturationField, kLuminosityField},
                  {kHueSpin, kSaturationSpin, kLuminositySpin})
{
}

void CHSLPanel::Refresh()
{
    if (!model_ || !IsWindow()) return;
    ShowField(0, std::lround(model_->Hue()));
    ShowField(1, std::lround(model_->Saturation() * 100.0));
    ShowField(2, std::lround(model_->Lightness() * 100.0));
}

bool CHSLPanel::ReadFields()
{
    int h = 0, s = 0, l = 0;
    if (!ReadIntField(*this, kHueField, h, 0, 360) || !ReadIntField(*this, kSaturationField, s, 0, 100) ||
        !ReadIntField(*this, kLuminosityField, l, 0, 100))
        return false;
    model_->SetHLS(h, s / 100.0, l / 100.0);
    return true;
}

void CHSLPanel::Step(int index, int step)
{
    double h = model_->Hue(), s = model_->Saturation(), l = model_->Lightness();
    if (index == 0) h = std::clamp(h + step, 0.0, 360.0);
    if (index == 1) s = std::clamp(s + step * 0.01, 0.0, 1.0);
    if (index == 2) l = std::clamp(l + step * 0.01, 0.0, 1.0);
    model_->SetHLS(h, s, l);
}

// ---- alpha panel ----

CAlphaPanel::CAlphaPanel() : CDialog(kAlphaPanelTemplate) {}

bool CAlphaPanel::OnInitDialog()
{
    spin_.SubclassDlgItem(kSpin, *this);
    return true;
}

// ---- swatch ----

void CColorSwatch::SetColours(const ControlColours& colours)
{
    colours_ = colours;
    stale_ = true;
    Invalidate();
}

void CColorSwatch::SetColour(Colour colour)
{
    if (RGBOf(colour) == colour_ && !stale_) return;
    colour_ = RGBOf(colour);
    stale_ = true;
    Invalidate();
}

void CColorSwatch::Rebuild()
{
    const Rect r = GetClientRect();
    stale_ = false;
    if (!image_.Create(r.Width(), r.Height()) || image_.Empty()) return;
    CDeviceContext dc(&image_);
    DrawFrame(dc, r, colours_.shadow, colours_.highlight);
    dc.FillRect(r.Deflate(1, 1), CBrush(colour_));
}

const CImage& CColorSwatch::Image()
{
    const Rect r = GetClientRect();
    if (stale_ || image_.Width() != r.Width() || image_.Height() != r.Height()) Rebuild();
    return image_;
}

void CColorSwatch::Paint(CDeviceContext& dc)
{
    const CImage& image = Image();
    if (!image.Empty()) dc.BitBlt(0, 0, image.Width(), image.Height(), image, 0, 0);
}

// ---- value panels ----

CColorValuePanels::CColorValuePanels() : CDialog(kColorValuePanelsTemplate) {}

void CColorValuePanels::SetModel(CColorModel* model)
{
    model_ = model;
    hsl_.SetModel(model);
    rgb_.SetModel(model);
}

bool CColorValuePanels::OnInitDialog()
{
    CreateOverPlaceholder(hsl_, *this, kHSLPlace);
    CreateOverPlaceholder(rgb_, *this, kRGBPlace);
    CreateOverPlaceholder(alpha_, *this, kAlphaPlace);
    swatch_.SubclassDlgItem(kSwatch, *this);
    ShowSwatch();
    return true;
}

void CColorValuePanels::ShowSwatch()
{
    if (model_) swatch_.SetColour(model_->PackedRGB());
}

LResult CColorValuePanels::WindowProc(Msg msg, WParam w, LParam l)
{
    if (msg != NM_COLOR_SYNC) return CDialog::WindowProc(msg, w, l);
    const bool fromHSL = w == CHSLPanel::kTemplate;
    const bool fromRGB = w == CRGBPanel::kTemplate;
    const bool fromAlpha = w == CAlphaPanel::kTemplate;
    if (!fromHSL) hsl_.Refresh();
    if (!fromRGB) rgb_.Refresh();
    ShowSwatch();
    if (fromHSL || fromRGB || fromAlpha)
        if (CWnd* parent = GetParent()) parent->SendMessage(NM_COLOR_SYNC, kTemplate);
    return 0;
}

}  // namespace nimbrel
