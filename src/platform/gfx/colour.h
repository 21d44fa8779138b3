// Colours of the drawing layer: 32-bit 0xAABBGGRR values, red in the low byte, and the
// helpers that build and take them apart. Drawing stores colours with the top byte 0.
#pragma once

#include <cstdint>

namespace nimbrel {

using Colour = uint32_t;

// What GetPixel answers for a position outside the image.
constexpr Colour kInvalidColour = 0xFFFFFFFFu;

constexpr Colour MakeRGB(unsigned r, unsigned g, unsigned b)
{
    return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}
constexpr Colour MakeRGBA(unsigned r, unsigned g, unsigned b, unsigned a)
{
    return MakeRGB(r, g, b) | ((a & 0xFFu) << 24);
}
constexpr unsigned RedOf(Colour c) { return c & 0xFFu; }
constexpr unsigned GreenOf(Colour c) { return (c >> 8) & 0xFFu; }
constexpr unsigned BlueOf(Colour c) { return (c >> 16) & 0xFFu; }
constexpr unsigned AlphaOf(Colour c) { return c >> 24; }
// The colour without its top byte: what every drawing operation stores.
constexpr Colour RGBOf(Colour c) { return c & 0x00FFFFFFu; }

}  // namespace nimbrel
