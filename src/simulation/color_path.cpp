// Colour path: ordered insertion, segment coefficients, evaluation, key look-ups, copies and
// the colour text form.
#include "simulation/color_path.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>

#include "simulation/colour_channels.h"

namespace nimbrel {

CColorPath::CColorPath()
{
    auto key = std::make_unique<ColorKey>();
    key->colour = kDefaultPathColour;
    keys_.push_back(std::move(key));
    RecomputeSegments();
}

CColorPath::~CColorPath() = default;

void CColorPath::Clear() { keys_.clear(); }

ColorKey* CColorPath::Insert(std::unique_ptr<ColorKey>& key)
{
    // A key that is not a finite number would break the ascending order of every look-up.
    if (!key || !std::isfinite(key->value)) return nullptr;
    auto place = keys_.begin();
    for (; place != keys_.end(); ++place) {
        if ((*place)->value == key->value) return nullptr;
        if ((*place)->value > key->value) break;
    }
    try {
        ColorKey* inserted = key.get();
        keys_.insert(place, std::move(key));
        return inserted;
    } catch (const std::bad_alloc&) {
        return nullptr;  // vector::insert leaves `key` with the caller when it throws
    }
}

bool CColorPath::Insert(double value, uint32_t colour)
{
    std::unique_ptr<ColorKey> key(new (std::nothrow) ColorKey);
    if (!key) return false;
    key->value = value;
    key->colour = colour;
    return Insert(key) != nullptr;
}

std::unique_ptr<ColorKey> CColorPath::Remove(const ColorKey* key)
{
    const auto it = std::find_if(keys_.begin(), keys_.end(), [key](const auto& k) { return k.get() == key; });
    if (it == keys_.end()) return nullptr;
    std::unique_ptr<ColorKey> out = std::move(*it);
    keys_.erase(it);
    return out;
}

void CColorPath::RecomputeSegments()
{
    for (size_t i = 0; i < keys_.size(); ++i) {
        ColorKey& k = *keys_[i];
        const ColorKey* n = i + 1 < keys_.size() ? keys_[i + 1].get() : nullptr;
        for (int ch = 0; ch < 4; ++ch) {
            const double c = ColourChannel(k.colour, ch);
            if (n) {
                k.slope[ch] = (static_cast<double>(ColourChannel(n->colour, ch)) - c) / (n->value - k.value);
                k.intercept[ch] = c - k.value * k.slope[ch];
            } else {
                k.slope[ch] = 0.0;
                k.intercept[ch] = c;
            }
        }
    }
}

namespace {

// The colour at x on the segment from key k to the next, channel by channel. Between two keys
// the line stays within the two channel values, so within 0..255 up to rounding; the clamp
// only guards the packing. Keys so close together that the slope overflows give no number:
// such a segment is only the key itself.
uint32_t SegmentColour(const ColorKey& k, double x)
{
    double v[4];
    for (int ch = 0; ch < 4; ++ch) v[ch] = k.slope[ch] * x + k.intercept[ch];
    for (int ch = 0; ch < 4; ++ch) {
        const double c = static_cast<double>(ColourChannel(k.colour, ch));
        v[ch] = v[ch] != v[ch] ? c : v[ch] < 0.0 ? 0.0 : v[ch] > 255.0 ? 255.0 : v[ch];
    }
    uint32_t out = 0;
    for (int ch = 0; ch < 4; ++ch) out |= static_cast<uint32_t>(static_cast<int32_t>(v[ch])) << (8 * ch);
    return out;
}

// SegmentColour with the channels two by two in vector registers: the same operations on the
// same numbers, in a third of the instructions. A channel that is not a number takes the plain
// form. Max and min give the clamp's results for every number (-0 becomes +0, and both
// truncate to 0).
[[gnu::always_inline]] inline uint32_t FastSegmentColour(const ColorKey& k, double x)
{
#if defined(__SSE2__)
    const __m128d xx = _mm_set1_pd(x);
    const __m128d lo = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(k.slope), xx), _mm_loadu_pd(k.intercept));
    const __m128d hi = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(k.slope + 2), xx), _mm_loadu_pd(k.intercept + 2));
    if (_mm_movemask_pd(_mm_cmpunord_pd(lo, hi)) != 0) return SegmentColour(k, x);
    const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(255.0);
    return PackTruncated(_mm_min_pd(_mm_max_pd(lo, zero), top), _mm_min_pd(_mm_max_pd(hi, zero), top));
#else
    return SegmentColour(k, x);
#endif
}

}  // namespace

uint32_t CColorPath::Evaluate(double x) const
{
    const size_t n = keys_.size();
    if (n == 0) return 0;
    for (size_t i = n; i-- > 0;) {
        const ColorKey& k = *keys_[i];
        if (!(k.value <= x)) continue;
        // At or beyond the last key the segment is constant: its own colour (this also keeps
        // an infinite x out of 0 × x).
        if (i + 1 == n) return k.colour;
        return FastSegmentColour(k, x);
    }
    // Below every key, or x is not a number: the lowest key's colour.
    return keys_.front()->colour;
}

ColorKey* CColorPath::FirstKeyAtOrAbove(double x) const
{
    for (const auto& k : keys_)
        if (k->value >= x) return k.get();
    return nullptr;
}

ColorKey* CColorPath::LastKeyAtOrBelow(double x) const
{
    for (size_t i = keys_.size(); i-- > 0;)
        if (keys_[i]->value <= x) return keys_[i].get();
    return nullptr;
}

bool CColorPath::CopyFrom(const CColorPath& other)
{
    if (&other == this) return true;
    try {
        std::vector<std::unique_ptr<ColorKey>> copies;
        copies.reserve(other.keys_.size());
        for (const auto& k : other.keys_) copies.push_back(std::make_unique<ColorKey>(*k));
        keys_.swap(copies);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void AppendColourText(std::string& out, uint32_t colour)
{
    out += '(';
    for (int ch = 0; ch < 4; ++ch) {
        if (ch > 0) out += ' ';
        out += std::to_string(ColourChannel(colour, ch));
    }
    out += ')';
}

std::string ColourToText(uint32_t colour)
{
    std::string out;
    AppendColourText(out, colour);
    return out;
}

bool ColourFromText(const char* text, uint32_t& out, const char** end)
{
    if (!text) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return false;
    ++p;  // the opening delimiter
    uint32_t bytes[4];
    for (uint32_t& b : bytes) {
        while (*p == ' ' || *p == '\t') ++p;
        char* after = nullptr;
        errno = 0;
        const long v = std::strtol(p, &after, 10);
        // Out-of-range numbers would spill into the neighbouring channels when packed.
        if (after == p || errno == ERANGE || v < 0 || v > 255) return false;
        b = static_cast<uint32_t>(v);
        p = after;
    }
    if (*p != '\0') ++p;  // the closing delimiter
    out = PackColour(bytes[0], bytes[1], bytes[2], bytes[3]);
    if (end) *end = p;
    return true;
}

}  // namespace nimbrel
