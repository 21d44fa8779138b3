// CColorPath: a map from a number (a particle's age, speed or acceleration) to a packed colour,
// by linear interpolation between keys (ColorKey) kept in ascending order of value. Also the
// text form of a packed colour in project files, "(r g b a)".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nimbrel {

// One key of a colour path. Colours are 0xAABBGGRR. The segment coefficients describe, per
// channel (red, green, blue, fourth), the line from this key to the next one; the last key
// has slope 0 and its own channel as intercept.
struct ColorKey {
    double value = 0.0;
    uint32_t colour = 0;
    double slope[4] = {0.0, 0.0, 0.0, 0.0};
    double intercept[4] = {0.0, 0.0, 0.0, 0.0};
};

// The colour of a new path's only key: (255 255 255 0).
inline constexpr uint32_t kDefaultPathColour = 0x00FFFFFFu;

class CColorPath {
public:
    // One key: value 0, colour (255 255 255 0), constant segment.
    CColorPath();
    CColorPath(const CColorPath&) = delete;
    CColorPath& operator=(const CColorPath&) = delete;
    ~CColorPath();

    // Deletes every key.
    void Clear();
    // Places the key before the first key with a greater value, or at the end, and takes it
    // over (`key` is then empty); returns the key's place in the path. A key whose value
    // equals an existing key's exactly, or is not a finite number, is refused: null is
    // returned and the caller still owns it. Segments are not recomputed.
    ColorKey* Insert(std::unique_ptr<ColorKey>& key);
    // The same for a new key of that value and colour; false when refused.
    bool Insert(double value, uint32_t colour);
    // Takes the key out of the path and hands it to the caller; null when it is not a key of
    // this path.
    std::unique_ptr<ColorKey> Remove(const ColorKey* key);

    // Segment coefficients of every key from the keys' values and colours.
    void RecomputeSegments();

    // The colour at x: the segment of the last key at or below x, each channel truncated
    // towards zero; below every key the first key's colour; 0 for a path without keys.
    // Allocates nothing.
    uint32_t Evaluate(double x) const;

    // The first key, walking up from the lowest, whose value is >= x; or null.
    ColorKey* FirstKeyAtOrAbove(double x) const;
    // The first key, walking down from the highest, whose value is <= x; or null.
    ColorKey* LastKeyAtOrBelow(double x) const;

    // Replaces all keys by copies of the other path's (values, colours, coefficients).
    // Returns false, leaving this path unchanged, when the copies cannot be allocated.
    bool CopyFrom(const CColorPath& other);

    size_t KeyCount() const { return keys_.size(); }
    bool Empty() const { return keys_.empty(); }
    // Key at a zero-based position in ascending order; index < KeyCount().
    ColorKey& Key(size_t index) { return *keys_[index]; }
    const ColorKey& Key(size_t index) const { return *keys_[index]; }

private:
    // Owned keys at stable addresses (an editor keeps a current key across insertions).
    std::vector<std::unique_ptr<ColorKey>> keys_;
};

// Byte `channel` (0 red, 1 green, 2 blue, 3 fourth) of a packed colour.
constexpr uint32_t ColourChannel(uint32_t colour, int channel) { return (colour >> (8 * channel)) & 0xFFu; }
constexpr uint32_t PackColour(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

// "(r g b a)": the four bytes, lowest first, as unsigned decimals separated by single blanks.
std::string ColourToText(uint32_t colour);
void AppendColourText(std::string& out, uint32_t colour);
// Reads the text form: leading blanks, one delimiter character, four integers, one delimiter
// (delimiters are not checked). Returns false and leaves `out` alone unless four integers of
// 0 to 255 are found. `end` (optional) receives the first character after the form.
bool ColourFromText(const char* text, uint32_t& out, const char** end = nullptr);

}  // namespace nimbrel
