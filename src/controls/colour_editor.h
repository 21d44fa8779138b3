// CColorEditor (template 153): the reusable colour editor panel, a picker (hue/saturation field
// and lightness bar) beside the value panels (HSL, RGB, alpha, swatch), all showing one
// CColorModel and kept in step. After every change made in any part it sends its owner (the
// parent window) NM_COLOR_CHANGED with 0x00BBGGRR, and NM_ALPHA_CHANGED when alpha changed.
// CColorPickDialog (154 "Color"): the editor in a modal dialog with OK and Cancel.
#pragma once

#include <cstdint>

#include "controls/colour_model.h"
#include "controls/colour_panels.h"
#include "controls/colour_picker.h"
#include "platform/ui/dialog.h"

namespace nimbrel {

class CColorEditor : public CDialog {
public:
    static constexpr int kTemplate = 153;
    enum Control : int { kPickerPlace = 1008, kPanelsPlace = 1017 };

    CColorEditor();

    // 0xAABBGGRR: red, green and blue from the low bytes, alpha from the top byte; every part
    // shows it. The owner is not notified.
    void SetColour(std::uint32_t colour);
    // 0xAABBGGRR, each channel the integer part of its value x 255.
    std::uint32_t GetColour() const { return model_.Packed(); }

    const CColorModel& Model() const { return model_; }
    CColorPicker& Picker() { return picker_; }
    CColorValuePanels& Panels() { return panels_; }

    LResult WindowProc(Msg msg, WParam w, LParam l) override;

protected:
    bool OnInitDialog() override;

private:
    void NotifyOwner();

    CColorModel model_;
    double notifiedAlpha_ = 0.0;
    CColorPicker picker_;
    CColorValuePanels panels_;
};

class CColorPickDialog : public CDialog {
public:
    static constexpr int kTemplate = 154;
    enum Control : int { kEditorPlace = 1010, kOkButton = 1158 };

    explicit CColorPickDialog(std::uint32_t colour, CWnd* owner = nullptr);

    // The initial colour, and after OK the edited one (0xAABBGGRR).
    std::uint32_t Colour() const { return colour_; }
    CColorEditor& Editor() { return editor_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    std::uint32_t colour_;
    CColorEditor editor_;
};

// Runs the "Color" dialog over `owner` preset to `colour`; on OK stores the edited colour and
// returns true, otherwise leaves `colour` alone.
bool PickColour(CWnd& owner, std::uint32_t& colour);

}  // namespace nimbrel
