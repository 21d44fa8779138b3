// CSwatch: a framed patch of one colour, shown beside the buttons that choose a colour. It
// takes over a static frame of a template; the program sets its colour and it paints itself.
#pragma once

#include "platform/gfx/colour.h"
#include "platform/gfx/device_context.h"
#include "platform/ui/static_control.h"

namespace nimbrel {

class CSwatch : public CStatic {
public:
    Colour GetColour() const { return colour_; }
    // Stores the colour (its top byte dropped) and asks for a repaint when it changed.
    void SetColour(Colour colour);

    // Paints in client coordinates: a black one-pixel frame, the interior filled with the
    // colour.
    void Paint(CDeviceContext& dc) const;
    void OnPaint(CDeviceContext& dc) override { Paint(dc); }

private:
    Colour colour_ = 0;
};

}  // namespace nimbrel
