// The numeric half of the colour editor (CColorValuePanels, template 131): the HSL panel (156),
// the RGB panel (157), the alpha panel (152, shown disabled) and the swatch of the current
// colour. A panel that changed the model tells its container with NM_COLOR_SYNC and its template
// number; the container updates the other panels and the swatch and passes the change up.
#pragma once

#include <array>

#include "controls/colour_model.h"
#include "controls/control_drawing.h"
#include "controls/spin_button.h"
#include "platform/gfx/image.h"
#include "platform/ui/dialog.h"

namespace nimbrel {

// What the three panels share: the model, Enter moving on to the next control, and fields that
// are read back only after the user typed in them (so tabbing through changes nothing).
class CColorPanel : public CDialog {
public:
    void SetModel(CColorModel* model) { model_ = model; }
    // The fields show the model.
    virtual void Refresh() = 0;

    void OnEnterKey() override { NextDlgCtrl(); }
    LResult WindowProc(Msg msg, WParam w, LParam l) override;

protected:
    // `fields` and `spins`: the three edits and their spin buttons, in the same order.
    CColorPanel(const DialogTemplate& tmpl, std::array<int, 3> fields, std::array<int, 3> spins);

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    // Reads the three fields into the model; false (a field refused, with its message) leaves
    // the model as it was.
    virtual bool ReadFields() = 0;
    // A spin step on the channel of spin button `index` (0 to 2).
    virtual void Step(int index, int step) = 0;

    // Reads pending typing, then tells the container that the model changed.
    bool CommitTyping();
    void TellChanged();
    void ShowField(int index, long value);

    CColorModel* model_ = nullptr;

private:
    std::array<int, 3> fields_;
    std::array<int, 3> spins_;
    CSpinButton spinButtons_[3];
    bool typed_ = false;
};

// Red, green and blue as integers 0 to 255 (1088 to 1090, spin buttons 1012 to 1014); a spin
// step of k adds k/255 to its channel.
class CRGBPanel : public CColorPanel {
public:
    static constexpr int kTemplate = 157;
    enum Control : int { kRedField = 1088, kGreenField = 1089, kBlueField = 1090,
                         kRedSpin = 1012, kGreenSpin = 1013, kBlueSpin = 1014 };

    CRGBPanel();
    void Refresh() override;

protected:
    bool ReadFields() override;
    void Step(int index, int step) override;
};

// Hue 0 to 360, saturation and luminosity 0 to 100 (1002 to 1004, spin buttons 1009 to 1011);
// a spin step of k adds k degrees to the hue or k/100 to saturation or luminosity.
class CHSLPanel : public CColorPanel {
public:
    static constexpr int kTemplate = 156;
    enum Control : int { kHueField = 1002, kSaturationField = 1003, kLuminosityField = 1004,
                         kHueSpin = 1009, kSaturationSpin = 1010, kLuminositySpin = 1011 };

    CHSLPanel();
    void Refresh() override;

protected:
    bool ReadFields() override;
    void Step(int index, int step) override;
};

// "Alpha:" with its field and spin button, all disabled; it exchanges no data.
class CAlphaPanel : public CDialog {
public:
    static constexpr int kTemplate = 152;
    enum Control : int { kLabel = 1227, kField = 1091, kSpin = 1015 };

    CAlphaPanel();
    CSpinButton& Spin() { return spin_; }

protected:
    bool OnInitDialog() override;

private:
    CSpinButton spin_;
};

// The current colour in a frame: shadow along the left and top, highlight along the right and
// bottom, the colour inside. Drawn into its own image of the client rectangle.
class CColorSwatch : public CWnd {
public:
    void SetColours(const ControlColours& colours);
    // Only the red, green and blue bytes are shown.
    void SetColour(Colour colour);
    Colour GetColour() const { return colour_; }

    // Copies the image (rebuilt when the size or colour changed) to `dc` in client coordinates.
    void Paint(CDeviceContext& dc);
    void OnPaint(CDeviceContext& dc) override { Paint(dc); }
    const CImage& Image();

private:
    void Rebuild();

    ControlColours colours_;
    Colour colour_ = 0;
    CImage image_;
    bool stale_ = true;
};

class CColorValuePanels : public CDialog {
public:
    static constexpr int kTemplate = 131;
    enum Control : int { kHSLPlace = 1044, kRGBPlace = 1045, kAlphaPlace = 1046, kSwatch = 1007 };

    CColorValuePanels();

    void SetModel(CColorModel* model);
    CHSLPanel& HSLPanel() { return hsl_; }
    CRGBPanel& RGBPanel() { return rgb_; }
    CAlphaPanel& AlphaPanel() { return alpha_; }
    CColorSwatch& Swatch() { return swatch_; }

    LResult WindowProc(Msg msg, WParam w, LParam l) override;

protected:
    bool OnInitDialog() override;

private:
    void ShowSwatch();

    CColorModel* model_ = nullptr;
    CHSLPanel hsl_;
    CRGBPanel rgb_;
    CAlphaPanel alpha_;
    CColorSwatch swatch_;
};

}  // namespace nimbrel
