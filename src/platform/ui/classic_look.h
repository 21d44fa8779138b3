// The classic look of the framework's windows: light grey dialogs with black text, bevelled
// 3-D buttons, sunken white edit and list frames, navy selections, etched group boxes and
// greyed, embossed text for disabled controls. Every standard control and the program's own
// controls paint with these pieces, so the whole editor looks of one piece.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/colour.h"
#include "platform/gfx/device_context.h"
#include "platform/ui/ui_types.h"

namespace nimbrel::classic {

constexpr Colour kFace = MakeRGB(192, 192, 192);
constexpr Colour kLight = MakeRGB(223, 223, 223);
constexpr Colour kHighlight = MakeRGB(255, 255, 255);
constexpr Colour kShadow = MakeRGB(128, 128, 128);
constexpr Colour kDarkShadow = MakeRGB(0, 0, 0);
constexpr Colour kText = MakeRGB(0, 0, 0);
constexpr Colour kGreyText = MakeRGB(128, 128, 128);
constexpr Colour kWindow = MakeRGB(255, 255, 255);
constexpr Colour kSelection = MakeRGB(0, 0, 128);
constexpr Colour kSelectionText = MakeRGB(255, 255, 255);
constexpr Colour kTipBack = MakeRGB(255, 255, 225);
constexpr Colour kFrame = MakeRGB(0, 0, 0);

// Width of a scroll bar and of a combo box's drop button at scale 1.
constexpr int kScrollBarWidth = 16;

// Text placement flags for DrawText, combined with |.
enum TextFlags : unsigned {
    kTextLeft = 0,
    kTextCenter = 1,
    kTextRight = 2,
    kTextVCenter = 4,   // single line, centred vertically
    kTextWrap = 8,      // break at blanks (and at '\n') to fit the width
    kTextNoPrefix = 0,  // (no mnemonic underlines are drawn)
};

void HLine(CDeviceContext& dc, int x0, int x1, int y, Colour c);
void VLine(CDeviceContext& dc, int x, int y0, int y1, Colour c);
// A one-pixel rectangle outline.
void Frame(CDeviceContext& dc, const Rect& r, Colour c);
// Two-colour outline: top and left in `topLeft`, bottom and right in `bottomRight`.
void Edge(CDeviceContext& dc, const Rect& r, Colour topLeft, Colour bottomRight);

// A raised button: white and black outside, light and grey inside, face within.
void DrawRaised(CDeviceContext& dc, const Rect& r, bool fill = true);
// A pushed button: black and grey frames all round, face within.
void DrawPushed(CDeviceContext& dc, const Rect& r, bool fill = true);
// The sunken frame of edits and lists (two pixels wide).
void DrawSunken(CDeviceContext& dc, const Rect& r);
// A one-pixel sunken frame (value displays).
void DrawThinSunken(CDeviceContext& dc, const Rect& r);
// The etched line pair of group boxes.
void DrawEtched(CDeviceContext& dc, const Rect& r);
// The dotted focus rectangle.
void DrawFocusRect(CDeviceContext& dc, const Rect& r);

enum class Arrow { kUp, kDown, kLeft, kRight };
// A filled triangle of `size` rows centred in `r`.
void DrawArrow(CDeviceContext& dc, const Rect& r, Arrow direction, int size, Colour c);

// Lines of a text as DrawText lays them out in `width` pixels.
std::vector<std::string> LayoutLines(CDeviceContext& dc, std::string_view text, int width, bool wrap);
// Draws text inside `r`. A disabled text is drawn embossed: white one pixel down and right,
// then grey. Returns the height used.
int DrawText(CDeviceContext& dc, const Rect& r, std::string_view text, unsigned flags, bool enabled = true,
             Colour colour = kText);

// A scroll bar: arrows at both ends, the track, and the thumb for `page` of `range` entries at
// `pos`. Geometry helpers tell the parts apart for hit tests.
struct ScrollGeometry {
    Rect lessArrow, moreArrow, track, thumb;
};
ScrollGeometry ScrollBarGeometry(const Rect& r, bool vertical, int pos, int page, int range);
void DrawScrollBar(CDeviceContext& dc, const Rect& r, bool vertical, int pos, int page, int range, bool enabled,
                   int pressedPart = 0);

// A check box's 13-pixel box (sunken, white) with its tick; greyed when disabled.
void DrawCheckBox(CDeviceContext& dc, const Rect& box, bool checked, bool enabled, bool pressed);
// A radio button's round box with its dot.
void DrawRadio(CDeviceContext& dc, const Rect& box, bool checked, bool enabled, bool pressed);

}  // namespace nimbrel::classic
