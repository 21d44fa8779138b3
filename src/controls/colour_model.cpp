// Colour model: the RGB and HLS conversions and the model's setters.
#include "controls/colour_model.h"

#include <algorithm>
#include <cmath>

namespace nimbrel {

namespace {

double Clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

// The piecewise ramp of one channel over the hue circle.
double Ramp(double m1, double m2, double x)
{
    x = std::fmod(x, 360.0);
    if (x < 0.0) x += 360.0;
    if (x < 60.0) return m1 + (m2 - m1) * x / 60.0;
    if (x < 180.0) return m2;
    if (x < 240.0) return m1 + (m2 - m1) * (240.0 - x) / 60.0;
    return m1;
}

}  // namespace

HLSColour RGBToHLS(double r, double g, double b)
{
    HLSColour out;
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double delta = mx - mn;
    out.lightness = (mx + mn) / 2.0;
    if (out.lightness > 0.0 && out.lightness <= 0.5)
        out.saturation = delta / (mx + mn);
    else if (mx + mn != 2.0)
        out.saturation = delta / (2.0 - mx - mn);
    else
        out.saturation = 1.0;  // pure white
    double rc = 0.0, gc = 0.0, bc = 0.0;
    if (delta != 0.0) {
        rc = (mx - r) / delta;
        gc = (mx - g) / delta;
        bc = (mx - b) / delta;
    }
    if (rc == 0.0)
        out.hue = (bc - gc + 2.0) * 60.0;
    else if (gc == 0.0)
        out.hue = (rc - bc + 4.0) * 60.0;
    else if (bc == 0.0)
        out.hue = (gc - rc + 6.0) * 60.0;
    if (out.hue < 0.0) out.hue += 360.0;
    return out;
}

RGBColour HLSToRGB(double h, double l, double s)
{
    const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    return {Ramp(m1, m2, h), Ramp(m1, m2, h - 120.0), Ramp(m1, m2, h + 120.0)};
}

std::uint32_t ChannelByte(double value)
{
    return static_cast<std::uint32_t>(std::floor(Clamp01(value) * 255.0 + 1e-9));
}

void CColorModel::SetRGB(double r, double g, double b)
{
    red_ = Clamp01(r);
    green_ = Clamp01(g);
    blue_ = Clamp01(b);
    const HLSColour hls = RGBToHLS(red_, green_, blue_);
    // Purples between blue (360) and magenta come out of the conversion above 360; the same
    // hue one turn lower keeps the model's hue in its range.
    hue_ = hls.hue > 360.0 ? hls.hue - 360.0 : hls.hue;
    lightness_ = hls.lightness;
    saturation_ = hls.saturation;
}

void CColorModel::SetHLS(double h, double s, double l)
{
    hue_ = std::isnan(h) ? 0.0 : std::clamp(h, 0.0, 360.0);
    saturation_ = Clamp01(s);
    lightness_ = Clamp01(l);
    const RGBColour rgb = HLSToRGB(hue_, lightness_, saturation_);
    // The ramp stays within [m1, m2], which lie in [0, 1] up to rounding.
    red_ = Clamp01(rgb.red);
    green_ = Clamp01(rgb.green);
    blue_ = Clamp01(rgb.blue);
}

void CColorModel::SetAlpha(double a) { alpha_ = Clamp01(a); }

std::uint32_t CColorModel::PackedRGB() const
{
    return ChannelByte(red_) | ChannelByte(green_) << 8 | ChannelByte(blue_) << 16;
}

std::uint32_t CColorModel::Packed() const { return PackedRGB() | ChannelByte(alpha_) << 24; }

void CColorModel::SetPacked(std::uint32_t colour)
{
    SetRGB((colour & 0xFFu) / 255.0, (colour >> 8 & 0xFFu) / 255.0, (colour >> 16 & 0xFFu) / 255.0);
    SetAlpha((colour >> 24) / 255.0);
}

}  // namespace nimbrel
