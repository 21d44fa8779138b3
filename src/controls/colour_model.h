// CColorModel: the colour that the colour editor's parts show and change, held as hue,
// saturation and lightness and as red, green and blue at once, plus alpha; and the two
// conversions between those forms. In this hue convention pure red is 120, green 240 and blue
// 360; greys have hue 120.
#pragma once

#include <cstdint>

namespace nimbrel {

struct HLSColour {
    double hue = 0.0;         // degrees
    double lightness = 0.0;   // 0 to 1
    double saturation = 0.0;  // 0 to 1
};

struct RGBColour {
    double red = 0.0;  // each 0 to 1
    double green = 0.0;
    double blue = 0.0;
};

HLSColour RGBToHLS(double r, double g, double b);
RGBColour HLSToRGB(double h, double l, double s);

// A channel of 0 to 1 as a byte: the integer part of value x 255. A product that misses an
// integer only by rounding noise counts as that integer, so k/255 always shows as k.
std::uint32_t ChannelByte(double value);

class CColorModel {
public:
    double Hue() const { return hue_; }
    double Saturation() const { return saturation_; }
    double Lightness() const { return lightness_; }
    double Alpha() const { return alpha_; }
    double Red() const { return red_; }
    double Green() const { return green_; }
    double Blue() const { return blue_; }

    // Each channel clamped to [0, 1]; hue, lightness and saturation follow.
    void SetRGB(double r, double g, double b);
    // Hue clamped to [0, 360], saturation and lightness to [0, 1]; red, green and blue follow.
    void SetHLS(double h, double s, double l);
    void SetAlpha(double a);

    // 0xAABBGGRR from the channels' bytes, and 0x00BBGGRR without alpha.
    std::uint32_t Packed() const;
    std::uint32_t PackedRGB() const;
    // Red, green and blue from the low three bytes, alpha from the top byte.
    void SetPacked(std::uint32_t colour);

private:
    double hue_ = 0.0;
    double saturation_ = 0.0;
    double lightness_ = 0.0;
    double alpha_ = 0.0;
    double red_ = 0.0;
    double green_ = 0.0;
    double blue_ = 0.0;
};

}  // namespace nimbrel
