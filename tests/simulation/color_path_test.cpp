// Colour path: evaluation between and beyond keys, ordered insertion that refuses equal
// values, the key look-ups, copies and the colour text form.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "simulation/color_path.h"

using namespace nimbrel;

namespace {

// Keys 0 (0 0 0 255) and 10 (200 100 50 255).
void TwoKeys(CColorPath& path)
{
    path.Clear();
    ASSERT_TRUE(path.Insert(10.0, PackColour(200, 100, 50, 255)));
    ASSERT_TRUE(path.Insert(0.0, PackColour(0, 0, 0, 255)));
    path.RecomputeSegments();
}

}  // namespace

TEST(ColorPath, EvaluatesByLinearSegmentsTruncatingEachChannel)
{
    CColorPath fresh;
    for (double x : {-1.0, 0.0, 5.0, 1e9}) EXPECT_EQ(fresh.Evaluate(x), PackColour(255, 255, 255, 0)) << x;

    CColorPath path;
    TwoKeys(path);
    const struct {
        double x;
        uint32_t colour;
    } cases[] = {
        {5.0, PackColour(100, 50, 25, 255)},
        {2.5, PackColour(50, 25, 12, 255)},  // 12.5 truncated
        {0.0, PackColour(0, 0, 0, 255)},
        {10.0, PackColour(200, 100, 50, 255)},
        {100.0, PackColour(200, 100, 50, 255)},
        {std::numeric_limits<double>::infinity(), PackColour(200, 100, 50, 255)},
        {-1.0, PackColour(0, 0, 0, 255)},  // below every key: the first key's colour
        {std::nan(""), PackColour(0, 0, 0, 255)},
    };
    for (const auto& c : cases) EXPECT_EQ(path.Evaluate(c.x), c.colour) << c.x;

    // Keys closer than the slope can express (a project file may hold them): the segment is
    // the lower key's colour, not a number cast into a channel.
    path.Clear();
    ASSERT_TRUE(path.Insert(0.0, PackColour(10, 20, 30, 40)));
    ASSERT_TRUE(path.Insert(1e-320, PackColour(50, 60, 70, 80)));
    path.RecomputeSegments();
    EXPECT_EQ(path.Evaluate(0.0), PackColour(10, 20, 30, 40));
    EXPECT_EQ(path.Evaluate(1e-320), PackColour(50, 60, 70, 80));

    path.Clear();
    EXPECT_EQ(path.Evaluate(3.0), 0u);
}

namespace {

// The channels are evaluated two at a time in vector registers; this is the per-channel
// formula they must match bit for bit, clamps and segments without a number included.
uint32_t PlainSegmentColour(const ColorKey& k, double x)
{
    uint32_t out = 0;
    for (int ch = 0; ch < 4; ++ch) {
        double v = k.slope[ch] * x + k.intercept[ch];
        v = v != v ? ColourChannel(k.colour, ch) : v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v;
        out |= static_cast<uint32_t>(static_cast<int32_t>(v)) << (8 * ch);
    }
    return out;
}

}  // namespace

TEST(ColorPath, SegmentsGiveThePerChannelFormulaExactly)
{
    // Keys far from 0 lose the intercept to cancellation, so the line leaves 0..255 and the
    // clamps act; keys 1e-320 apart give slopes that are not numbers on the channels that
    // change, and plain numbers on those that do not.
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const double bases[] = {0.0, -3.0, 1e6, 1e15, -1e15};
    const double widths[] = {1e-320, 1e-9, 0.5, 7.0, 1e3};
    int checked = 0;
    for (double base : bases)
        for (double width : widths)
            for (int round = 0; round < 200; ++round) {
                CColorPath path;
                path.Clear();
                const uint32_t a = next(), b = round % 3 == 0 ? (a & 0xFFFF00FFu) | (next() & 0x0000FF00u) : next();
                ASSERT_TRUE(path.Insert(base, a));
                if (!path.Insert(base + width, b)) continue;  // the width vanished at this base
                path.RecomputeSegments();
                const ColorKey& k = path.Key(0);
                const double step = path.Key(1).value - base;
                for (int i = 0; i < 8; ++i) {
                    const double x = base + step * (static_cast<double>(next() % 1024) / 1024.0);
                    if (x >= path.Key(1).value) continue;  // rounded up onto the last key
                    ASSERT_EQ(path.Evaluate(x), PlainSegmentColour(k, x)) << base << " " << width << " " << x;
                    ++checked;
                }
            }
    EXPECT_GT(checked, 20000);
}

TEST(ColorPath, InsertKeepsOrderAndRefusesEqualOrNonFiniteValues)
{
    CColorPath path;
    TwoKeys(path);
    ASSERT_TRUE(path.Insert(4.0, 1u));
    ASSERT_TRUE(path.Insert(20.0, 2u));

    auto same = std::make_unique<ColorKey>();
    same->value = 10.0;
    EXPECT_EQ(path.Insert(same), nullptr);
    EXPECT_NE(same, nullptr) << "a refused key stays with the caller";
    same->value = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(path.Insert(same), nullptr);
    EXPECT_FALSE(path.Insert(std::numeric_limits<double>::infinity(), 3u));

    ASSERT_EQ(path.KeyCount(), 4u);
    const double expected[] = {0.0, 4.0, 10.0, 20.0};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(path.Key(i).value, expected[i]);

    // A key taken out and put back under a new value moves to its place.
    ColorKey* four = path.FirstKeyAtOrAbove(3.0);
    std::unique_ptr<ColorKey> taken = path.Remove(four);
    ASSERT_EQ(taken.get(), four);
    taken->value = 15.0;
    EXPECT_EQ(path.Insert(taken), four);
    EXPECT_EQ(path.Key(2).value, 15.0);
    EXPECT_EQ(path.Remove(nullptr), nullptr);
}

TEST(ColorPath, LookUpsAndCopy)
{
    CColorPath path;
    TwoKeys(path);
    EXPECT_EQ(path.FirstKeyAtOrAbove(-1.0), &path.Key(0));
    EXPECT_EQ(path.FirstKeyAtOrAbove(0.5), &path.Key(1));
    EXPECT_EQ(path.FirstKeyAtOrAbove(10.0), &path.Key(1));
    EXPECT_EQ(path.FirstKeyAtOrAbove(10.5), nullptr);
    EXPECT_EQ(path.LastKeyAtOrBelow(9.9), &path.Key(0));
    EXPECT_EQ(path.LastKeyAtOrBelow(10.0), &path.Key(1));
    EXPECT_EQ(path.LastKeyAtOrBelow(-0.1), nullptr);

    CColorPath copy;
    ASSERT_TRUE(copy.CopyFrom(path));
    ASSERT_EQ(copy.KeyCount(), 2u);
    EXPECT_EQ(copy.Key(0).slope[0], 20.0);
    EXPECT_EQ(copy.Key(1).intercept[2], 50.0);
    EXPECT_EQ(copy.Evaluate(5.0), path.Evaluate(5.0));
    path.Clear();
    EXPECT_EQ(copy.KeyCount(), 2u) << "copies are independent";
}

TEST(ColorPath, ColourTextForm)
{
    EXPECT_EQ(ColourToText(255u), "(255 0 0 0)");
    EXPECT_EQ(ColourToText(PackColour(255, 128, 0, 255)), "(255 128 0 255)");

    const struct {
        const char* text;
        bool ok;
        uint32_t colour;
    } cases[] = {
        {"(255 128 0 255)", true, PackColour(255, 128, 0, 255)},
        {"  [1 2 3 4] trailing", true, PackColour(1, 2, 3, 4)},
        {"(1 2 3)", false, 0},
        {"(256 0 0 0)", false, 0},
        {"(-1 0 0 0)", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        uint32_t out = 0xDEADBEEF;
        EXPECT_EQ(ColourFromText(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.colour : 0xDEADBEEF) << c.text;
    }
}
