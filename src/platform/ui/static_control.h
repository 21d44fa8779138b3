// CStatic: a text or frame that takes no input; mouse hits pass through it to what lies below.
// It paints its text on the dialog's face (wrapped, left, centred or right as its style says),
// a black frame with kStyleBlackFrame, or a sunken value display with kStyleSunken.
#pragma once

#include "platform/ui/window.h"

namespace nimbrel {

class CStatic : public CWnd {
public:
    bool IsHitTestable() const override { return false; }
    void OnPaint(CDeviceContext& dc) override;
};

}  // namespace nimbrel
