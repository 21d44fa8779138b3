// CToolTipWindow: the small pale yellow popup with a control's tip that the context shows
// when the mouse rests on the control.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/window.h"

namespace nimbrel {

class CToolTipWindow : public CWnd {
public:
    // Sizes the window to the text and puts it at `screen` (its top left corner), kept on the
    // screen.
    void Place(std::string_view text, Point screen);

    bool IsPopup() const override { return true; }
    bool IsHitTestable() const override { return false; }
    void OnPaint(CDeviceContext& dc) override;
};

}  // namespace nimbrel
