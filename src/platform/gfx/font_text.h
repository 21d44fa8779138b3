// The text helpers every font backend shares: UTF-8 decoding as the fonts read text, and the
// blend of one colour channel by glyph coverage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nimbrel {

// Decodes one code point and advances `i`; malformed bytes give U+FFFD and consume one byte.
inline uint32_t NextCodePoint(std::string_view s, size_t& i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned c = byte(i);
    if (c < 0x80) { ++i; return c; }
    int extra = 0;
    uint32_t cp = 0;
    uint32_t least = 0;
    if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; least = 0x80; }
    else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; least = 0x800; }
    else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; least = 0x10000; }
    else { ++i; return 0xFFFD; }
    if (i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned b = byte(i + static_cast<size_t>(k));
        if ((b & 0xC0) != 0x80) { ++i; return 0xFFFD; }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

// One channel of `src` over `dst` at `coverage` (0..255), rounded.
inline unsigned BlendChannel(unsigned dst, unsigned src, unsigned coverage)
{
    return (src * coverage + dst * (255u - coverage) + 127u) / 255u;
}

}  // namespace nimbrel
