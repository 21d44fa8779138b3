// The tool tip popup: sized to its text, framed, pale yellow.
#include "platform/ui/tool_tip.h"

#include <algorithm>

#include "platform/gfx/font.h"
#include "platform/ui/classic_look.h"
#include "platform/ui/ui_context.h"

namespace nimbrel {

void CToolTipWindow::Place(std::string_view text, Point screen)
{
    SetWindowText(text);
    CUiContext* ctx = GetContext();
    const int scale = ctx ? ctx->DialogScale() : 1;
    const int width = (ctx ? ctx->TextWidth(text) : static_cast<int>(text.size()) * kAverageCharWidth) + 8 * scale;
    const int height = (ctx ? ctx->LineHeight() : kLineHeight) + 4 * scale;
    const Size s = ctx ? ctx->ScreenSize() : Size{1280, 1024};
    const int x = std::clamp(screen.x, 0, std::max(0, s.cx - width));
    const int y = std::clamp(screen.y, 0, std::max(0, s.cy - height));
    MoveWindow({x, y, x + width, y + height});
}

void CToolTipWindow::OnPaint(CDeviceContext& dc)
{
    const Rect r = GetClientRect();
    dc.FillRect(r, CBrush(classic::kTipBack));
    classic::Frame(dc, r, classic::kFrame);
    classic::DrawText(dc, r, GetWindowText(), classic::kTextCenter | classic::kTextVCenter);
}

}  // namespace nimbrel
