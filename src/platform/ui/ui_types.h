// Value types of the window framework: points, sizes, rectangles, dialog units, key codes,
// standard command ids and mouse flags.
#pragma once

#include <cstdint>

namespace nimbrel {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Half-open rectangle: `right` and `bottom` lie just outside.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    Point TopLeft() const { return {left, top}; }
    Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // Shrinks by dx on the left and right and by dy on the top and bottom.
    Rect Deflate(int dx, int dy) const { return {left + dx, top + dy, right - dx, bottom - dy}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Dialog units. Templates are laid out in dialog units; windows live in pixels. The conversion
// is fixed, as for an 8-point dialog font of 6 by 13 pixels: a horizontal unit is a quarter of
// the 6-pixel base width, a vertical unit an eighth of the 13-pixel base height, rounded half
// away from zero. So 4 horizontal units are 6 pixels and 8 vertical units 13 pixels. An integer
// scale factor multiplies the base for high-density screens (the context's DialogScale).
constexpr int kDialogBaseWidth = 6;
constexpr int kDialogBaseHeight = 13;
constexpr int kMaxDialogScale = 8;

constexpr int MulDivRound(int a, int b, int c)
{
    const long long p = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(p >= 0 ? (p + half) / c : -((-p + half) / c));
}
constexpr int DluToPixelsX(int dlu, int scale = 1) { return MulDivRound(dlu, kDialogBaseWidth * scale, 4); }
constexpr int DluToPixelsY(int dlu, int scale = 1) { return MulDivRound(dlu, kDialogBaseHeight * scale, 8); }
constexpr int PixelsToDluX(int px, int scale = 1) { return MulDivRound(px, 4, kDialogBaseWidth * scale); }
constexpr int PixelsToDluY(int px, int scale = 1) { return MulDivRound(px, 8, kDialogBaseHeight * scale); }
constexpr Rect DluToPixels(const Rect& r, int scale = 1)
{
    return {DluToPixelsX(r.left, scale), DluToPixelsY(r.top, scale), DluToPixelsX(r.right, scale),
            DluToPixelsY(r.bottom, scale)};
}
constexpr Rect PixelsToDlu(const Rect& r, int scale = 1)
{
    return {PixelsToDluX(r.left, scale), PixelsToDluY(r.top, scale), PixelsToDluX(r.right, scale),
            PixelsToDluY(r.bottom, scale)};
}

// Styles of controls, as dialog templates give them.
enum ControlStyle : std::uint32_t {
    kStyleSorted = 1,        // list and combo boxes keep their entries sorted
    kStyleMultipleSel = 2,   // list box: each click toggles an entry
    kStyleHidden = 4,        // created hidden
    kStyleDisabled = 8,      // created disabled
    kStyleDefault = 16,      // the dialog's default push button
    kStyleGroup = 32,        // starts a group (radio buttons up to the next group start)
    kStyleReadOnly = 64,     // edit: shows text, takes no typing
    kStyleBlackFrame = 128,  // static: drawn with a black frame
    kStyleCenter = 256,      // static: text centred
    kStyleRight = 512,       // static: text right-aligned
    kStyleSunken = 1024,     // static: a sunken frame around the text (value displays)
    kStylePushLike = 2048,   // check box: drawn as a push button that stays down while checked
};

// Height of one line of text and of one list box row, in pixels at scale 1.
constexpr int kLineHeight = kDialogBaseHeight;
// Width of one character for text measurement until a real font measures it.
constexpr int kAverageCharWidth = kDialogBaseWidth;

// Standard command ids and message box answers.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
// Id of static controls that nobody addresses; may repeat within a template.
constexpr int kIdStatic = -1;
// What a modal loop returns when it could not run or ran out of input.
constexpr int kModalFailed = -1;

// Virtual key codes.
constexpr int kKeyBack = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyReturn = 13;
constexpr int kKeyShift = 16;
constexpr int kKeyControl = 17;
constexpr int kKeyAlt = 18;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyDelete = 46;
constexpr int kKeyF4 = 115;
// Letters and digits are their upper-case ASCII codes ('A' = 65, '0' = 48).

// Flags of mouse messages (first parameter) and of the modifier state.
// Mouse cursor shapes a window may ask for (the numbers of the cursor resources): the arrow,
// and the shapes shown while Control or Alt is held over a strip that pans or zooms with them.
constexpr int kCursorArrow = 0;
constexpr int kCursorControl = 136;
constexpr int kCursorAlt = 137;

constexpr unsigned kMouseLeft = 1;
constexpr unsigned kMouseRight = 2;
constexpr unsigned kModShift = 4;
constexpr unsigned kModControl = 8;
constexpr unsigned kMouseMiddle = 16;
constexpr unsigned kModAlt = 32;  // not carried by mouse messages; see CUiContext::Modifiers

}  // namespace nimbrel
