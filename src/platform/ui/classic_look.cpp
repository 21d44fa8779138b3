// The classic look: bevels, frames, arrows, text layout, scroll bars, check and radio boxes.
#include "platform/ui/classic_look.h"

#include <algorithm>

namespace nimbrel::classic {

void HLine(CDeviceContext& dc, int x0, int x1, int y, Colour c)
{
    if (x1 > x0) dc.FillRect({x0, y, x1, y + 1}, CBrush(c));
}

void VLine(CDeviceContext& dc, int x, int y0, int y1, Colour c)
{
    if (y1 > y0) dc.FillRect({x, y0, x + 1, y1}, CBrush(c));
}

void Frame(CDeviceContext& dc, const Rect& r, Colour c) { Edge(dc, r, c, c); }

void Edge(CDeviceContext& dc, const Rect& r, Colour topLeft, Colour bottomRight)
{
    if (r.IsEmpty()) return;
    HLine(dc, r.left, r.right - 1, r.top, topLeft);
    VLine(dc, r.left, r.top, r.bottom - 1, topLeft);
    HLine(dc, r.left, r.right, r.bottom - 1, bottomRight);
    VLine(dc, r.right - 1, r.top, r.bottom - 1, bottomRight);
}

void DrawRaised(CDeviceContext& dc, const Rect& r, bool fill)
{
    if (fill) dc.FillRect(r, CBrush(kFace));
    Edge(dc, r, kHighlight, kDarkShadow);
    Edge(dc, r.Deflate(1, 1), kLight, kShadow);
}

void DrawPushed(CDeviceContext& dc, const Rect& r, bool fill)
{
    if (fill) dc.FillRect(r, CBrush(kFace));
    Frame(dc, r, kDarkShadow);
    Frame(dc, r.Deflate(1, 1), kShadow);
}

void DrawSunken(CDeviceContext& dc, const Rect& r)
{
    Edge(dc, r, kShadow, kHighlight);
    Edge(dc, r.Deflate(1, 1), kDarkShadow, kLight);
}

void DrawThinSunken(CDeviceContext& dc, const Rect& r) { Edge(dc, r, kShadow, kHighlight); }

void DrawEtched(CDeviceContext& dc, const Rect& r)
{
    if (r.Width() < 2 || r.Height() < 2) return;
    Frame(dc, {r.left, r.top, r.right - 1, r.bottom - 1}, kShadow);
    Frame(dc, {r.left + 1, r.top + 1, r.right, r.bottom}, kHighlight);
    // The white inner line is broken where the grey outer line turns.
    HLine(dc, r.left + 1, r.right - 2, r.top + 1, kHighlight);
    VLine(dc, r.left + 1, r.top + 1, r.bottom - 2, kHighlight);
}

void DrawFocusRect(CDeviceContext& dc, const Rect& r)
{
    if (r.IsEmpty()) return;
    for (int x = r.left; x < r.right; x += 2) {
        dc.SetPixel(x, r.top, kText);
        dc.SetPixel(x, r.bottom - 1, kText);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        dc.SetPixel(r.left, y, kText);
        dc.SetPixel(r.right - 1, y, kText);
    }
}

void DrawArrow(CDeviceContext& dc, const Rect& r, Arrow direction, int size, Colour c)
{
    const int cx = r.left + (r.Width() - 1) / 2;
    const int cy = r.top + (r.Height() - 1) / 2;
    for (int row = 0; row < size; ++row) {
        const int half = row;
        switch (direction) {
        case Arrow::kDown: HLine(dc, cx - (size - 1 - half), cx + (size - 1 - half) + 1, cy - size / 2 + row, c); break;
        case Arrow::kUp: HLine(dc, cx - half, cx + half + 1, cy - size / 2 + row, c); break;
        case Arrow::kRight: VLine(dc, cx - size / 2 + row, cy - (size - 1 - half), cy + (size - 1 - half) + 1, c); break;
        case Arrow::kLeft: VLine(dc, cx - size / 2 + row, cy - half, cy + half + 1, c); break;
        }
    }
}

std::vector<std::string> LayoutLines(CDeviceContext& dc, std::string_view text, int width, bool wrap)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (!wrap) {
            lines.emplace_back(para);
        } else {
            // Greedy breaking at blanks; a word wider than the line stands alone.
            std::string line;
            size_t i = 0;
            while (i <= para.size()) {
                size_t j = para.find(' ', i);
                if (j == std::string_view::npos) j = para.size();
                const std::string_view word = para.substr(i, j - i);
                const std::string trial = line.empty() ? std::string(word) : line + " " + std::string(word);
                if (!line.empty() && dc.TextExtent(trial).x > width) {
                    lines.push_back(line);
                    line.assign(word);
                } else {
                    line = trial;
                }
                i = j + 1;
            }
            lines.push_back(line);
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

int DrawText(CDeviceContext& dc, const Rect& r, std::string_view text, unsigned flags, bool enabled, Colour colour)
{
    const int lineHeight = std::max(dc.Font().Height(), 1);
    const std::vector<std::string> lines = LayoutLines(dc, text, r.Width(), (flags & kTextWrap) != 0);
    int y = r.top;
    if (flags & kTextVCenter) y = r.top + (r.Height() - lineHeight * static_cast<int>(lines.size())) / 2;
    const unsigned oldAlign = dc.SetTextAlign(kAlignLeft | kAlignTop);
    const BackgroundMode oldMode = dc.SetBackgroundMode(BackgroundMode::kTransparent);
    const Colour oldColour = dc.TextColour();
    for (const std::string& line : lines) {
        const int w = dc.TextExtent(line).x;
        int x = r.left;
        if (flags & kTextCenter) x = r.left + (r.Width() - w) / 2;
        else if (flags & kTextRight) x = r.right - w;
        if (enabled) {
            dc.SetTextColour(colour);
            dc.TextOut(x, y, line);
        } else {
            dc.SetTextColour(kHighlight);
            dc.TextOut(x + 1, y + 1, line);
            dc.SetTextColour(kGreyText);
            dc.TextOut(x, y, line);
        }
        y += lineHeight;
    }
    dc.SetTextColour(oldColour);
    dc.SetBackgroundMode(oldMode);
    dc.SetTextAlign(oldAlign);
    return y - r.top;
}

ScrollGeometry ScrollBarGeometry(const Rect& r, bool vertical, int pos, int page, int range)
{
    ScrollGeometry g;
    const int len = vertical ? r.Height() : r.Width();
    const int thick = vertical ? r.Width() : r.Height();
    const int arrow = std::min(thick, len / 2);
    if (vertical) {
        g.lessArrow = {r.left, r.top, r.right, r.top + arrow};
        g.moreArrow = {r.left, r.bottom - arrow, r.right, r.bottom};
        g.track = {r.left, r.top + arrow, r.right, r.bottom - arrow};
    } else {
        g.lessArrow = {r.left, r.top, r.left + arrow, r.bottom};
        g.moreArrow = {r.right - arrow, r.top, r.right, r.bottom};
        g.track = {r.left + arrow, r.top, r.right - arrow, r.bottom};
    }
    const int trackLen = vertical ? g.track.Height() : g.track.Width();
    if (range <= page || trackLen <= 0 || page <= 0) return g;  // no thumb: nothing to scroll
    const int thumbLen = std::clamp(static_cast<int>(static_cast<long long>(trackLen) * page / range), std::min(8, trackLen), trackLen);
    const int span = range - page;
    const int at = static_cast<int>(static_cast<long long>(trackLen - thumbLen) * std::clamp(pos, 0, span) / span);
    if (vertical)
        g.thumb = {r.left, g.track.top + at, r.right, g.track.top + at + thumbLen};
    else
        g.thumb = {g.track.left + at, r.top, g.track.left + at + thumbLen, r.bottom};
    return g;
}

void DrawScrollBar(CDeviceContext& dc, const Rect& r, bool vertical, int pos, int page, int range, bool enabled,
                   int pressedPart)
{
    const ScrollGeometry g = ScrollBarGeometry(r, vertical, pos, page, range);
    // The track is a checker of white and face, as the classic scroll bar shows it.
    for (int y = g.track.top; y < g.track.bottom; ++y)
        for (int x = g.track.left; x < g.track.right; ++x)
            dc.SetPixel(x, y, ((x + y) & 1) ? kHighlight : kFace);
    const bool active = enabled && range > page;
    const Colour arrowColour = active ? kText : kGreyText;
    const int size = std::max(2, (vertical ? r.Width() : r.Height()) / 4);
    const auto button = [&](const Rect& b, Arrow a, bool pressed) {
        if (pressed) DrawPushed(dc, b); else DrawRaised(dc, b);
        const Rect inner = pressed ? b.Offset(1, 1) : b;
        DrawArrow(dc, inner, a, size, arrowColour);
    };
    button(g.lessArrow, vertical ? Arrow::kUp : Arrow::kLeft, pressedPart == 1);
    button(g.moreArrow, vertical ? Arrow::kDown : Arrow::kRight, pressedPart == 2);
    if (active && !g.thumb.IsEmpty()) DrawRaised(dc, g.thumb);
}

void DrawCheckBox(CDeviceContext& dc, const Rect& box, bool checked, bool enabled, bool pressed)
{
    dc.FillRect(box.Deflate(2, 2), CBrush(enabled && !pressed ? kWindow : kFace));
    DrawSunken(dc, box);
    if (!checked) return;
    const Colour c = enabled ? kText : kGreyText;
    // The tick: a 7-pixel wide check of three-pixel strokes.
    const int x0 = box.left + (box.Width() - 7) / 2;
    const int y0 = box.top + (box.Height() - 7) / 2 + 2;
    for (int i = 0; i < 7; ++i) {
        const int dy = i < 3 ? i : 4 - i;
        VLine(dc, x0 + i, y0 + dy, y0 + dy + 3, c);
    }
}

void DrawRadio(CDeviceContext& dc, const Rect& box, bool checked, bool enabled, bool pressed)
{
    // A 12 x 12 circle: each row's span, then the rows' outline colours by half.
    static const char* const kRows[12] = {
        "....gggg....", "..gg####gg..", ".g##wwww##h.", ".g#wwwwwwlh.", "g#wwwwwwwwlh", "g#wwwwwwwwlh",
        "g#wwwwwwwwlh", "g#wwwwwwwwlh", ".g#wwwwwwlh.", ".glwwwwwwlh.", "..hhllllhh..", "....hhhh....",
    };
    const int x0 = box.left + (box.Width() - 12) / 2;
    const int y0 = box.top + (box.Height() - 12) / 2;
    const Colour inside = enabled && !pressed ? kWindow : kFace;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            Colour c;
            switch (kRows[y][x]) {
            case 'g': c = kShadow; break;
            case '#': c = kDarkShadow; break;
            case 'w': c = inside; break;
            case 'l': c = kLight; break;
            case 'h': c = kHighlight; break;
            default: continue;
            }
            dc.SetPixel(x0 + x, y0 + y, c);
        }
    }
    if (!checked) return;
    const Colour dot = enabled ? kText : kGreyText;
    dc.FillRect({x0 + 5, y0 + 4, x0 + 7, y0 + 8}, CBrush(dot));
    dc.FillRect({x0 + 4, y0 + 5, x0 + 8, y0 + 7}, CBrush(dot));
}

}  // namespace nimbrel::classic
