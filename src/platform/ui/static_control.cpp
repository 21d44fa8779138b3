// CStatic painting.
#include "platform/ui/static_control.h"

#include "platform/ui/classic_look.h"

namespace nimbrel {

void CStatic::OnPaint(CDeviceContext& dc)
{
    const Rect r = GetClientRect();
    if (HasStyle(kStyleBlackFrame)) {
        classic::Frame(dc, r, classic::kFrame);
        return;
    }
    unsigned flags = classic::kTextWrap;
    if (HasStyle(kStyleCenter)) flags |= classic::kTextCenter;
    else if (HasStyle(kStyleRight)) flags |= classic::kTextRight;
    Rect text = r;
    if (HasStyle(kStyleSunken)) {
        classic::DrawThinSunken(dc, r);
        text = r.Deflate(2 * DialogScale(), 1);
        flags = (flags & ~classic::kTextWrap) | classic::kTextVCenter;
    }
    classic::DrawText(dc, text, GetWindowText(), flags, IsWindowEnabled());
}

}  // namespace nimbrel
