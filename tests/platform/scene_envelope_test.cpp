// Channel envelopes read from scenes of our own making: every span kind on and between keys
// (with the tangent scaling at a key that has neighbours on both sides), the 2D Bezier's search
// for time, end behaviours that extrapolate keyed tangents, the channel key lists of version 2,
// frame-keyed motions at times made from frame numbers, and what is refused or warned about.
// The expected values are worked out here from the envelope formulas, not from the curve.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/layout/scene_reader.h"
#include "platform/layout/stand_in_host.h"

namespace nimbrel {
namespace {

enum Span { kTcb = 0, kHermite = 1, kBezier = 2, kLine = 3, kStep = 4, kBezier2 = 5 };

struct Key {
    double value;
    double time;
    int span;
    double p[6];  // p1 .. p6 as the key line writes them
};

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

std::string KeyNumbers(const Key& k)
{
    std::string line = Number(k.value) + " " + Number(k.time) + " " + std::to_string(k.span);
    for (double p : k.p) line += " " + Number(p);
    return line;
}

// One object whose x channel has the keys; the other channels are not written.
std::string Scene(int version, const std::vector<Key>& keys, int before = 1, int after = 1)
{
    const std::string behaviors = std::to_string(before) + " " + std::to_string(after);
    std::string text;
    if (version == 2) {
        text = "LWSC\n2\n\nLoadObject Objects/Swing.lwo\nObjectMotion (unnamed)\n  1\n  " + std::to_string(keys.size()) + "\n";
        for (const Key& k : keys) text += "  " + KeyNumbers(k) + "\n";
        return text + "Pre/PostBehavior " + behaviors + "\n";
    }
    text = "LWSC\n" + std::to_string(version) + "\n\nLoadObjectLayer 1 10000000 Objects/Swing.lwo\nObjectMotion\n"
           "NumChannels 1\nChannel 0\n{ Envelope\n  " + std::to_string(keys.size()) + "\n";
    for (const Key& k : keys) text += "  Key " + KeyNumbers(k) + "\n";
    return text + "  Behaviors " + behaviors + "\n}\n";
}

bool Read(const std::string& text, SceneDescription& scene, std::string& error)
{
    std::istringstream in(text);
    return ReadScene(in, "e.lws", scene, error);
}

const CMotionCurve& XOf(const SceneDescription& scene) { return scene.items.at(0).motion.channels[ItemMotion::kX]; }

// ---- the envelope formulas ----

// The tangent (value change over the span) with which the span after key k leaves it, and the
// one with which the span before key k arrives; a key with neighbours on both sides scales its
// own by this span against both.
double Outgoing(const std::vector<Key>& keys, size_t k)
{
    const Key& a = keys[k];
    const Key& b = keys[k + 1];
    const bool prev = k > 0;
    const double scale = prev ? (b.time - a.time) / (b.time - keys[k - 1].time) : 1.0;
    const double T = a.p[0], C = a.p[1], B = a.p[2];
    switch (a.span) {
    case kTcb:
        return prev ? scale * ((1 - T) * (1 + C) * (1 + B) * (a.value - keys[k - 1].value) +
                               (1 - T) * (1 - C) * (1 - B) * (b.value - a.value))
                    : (1 - T) * (1 - C) * (1 - B) * (b.value - a.value);
    case kLine:
        return prev ? scale * (b.value - keys[k - 1].value) : b.value - a.value;
    case kHermite:
    case kBezier:
        return scale * a.p[4];
    case kBezier2:
        return a.p[3] / a.p[2] * (b.time - a.time);
    default:
        return 0.0;
    }
}

double Incoming(const std::vector<Key>& keys, size_t k)
{
    const Key& a = keys[k - 1];
    const Key& b = keys[k];
    const bool next = k + 1 < keys.size();
    const double scale = next ? (b.time - a.time) / (keys[k + 1].time - a.time) : 1.0;
    const double T = b.p[0], C = b.p[1], B = b.p[2];
    switch (b.span) {
    case kTcb:
        return next ? scale * ((1 - T) * (1 - C) * (1 + B) * (b.value - a.value) +
                               (1 - T) * (1 + C) * (1 - B) * (keys[k + 1].value - b.value))
                    : (1 - T) * (1 - C) * (1 + B) * (b.value - a.value);
    case kLine:
        return next ? scale * (keys[k + 1].value - a.value) : b.value - a.value;
    case kHermite:
    case kBezier:
        return scale * b.p[3];
    case kBezier2:
        return b.p[1] / b.p[0] * (b.time - a.time);
    default:
        return 0.0;
    }
}

// The cubic with values v0, v1 and slopes m0, m1 (per unit of s) at s = 0 and 1, by its
// polynomial coefficients.
double Cubic(double v0, double v1, double m0, double m1, double s)
{
    const double a = 2 * v0 - 2 * v1 + m0 + m1;
    const double b = -3 * v0 + 3 * v1 - 2 * m0 - m1;
    return ((a * s + b) * s + m0) * s + v0;
}

// The cubic Bezier through the four control values at s, by repeated blending.
double Blend(double c0, double c1, double c2, double c3, double s)
{
    const double d0 = c0 + (c1 - c0) * s, d1 = c1 + (c2 - c1) * s, d2 = c2 + (c3 - c2) * s;
    const double e0 = d0 + (d1 - d0) * s, e1 = d1 + (d2 - d1) * s;
    return e0 + (e1 - e0) * s;
}

// A 2D Bezier span's control points in time and in value.
struct Handles {
    double x[4];
    double y[4];
};

Handles SpanHandles(const std::vector<Key>& keys, size_t k)
{
    const Key& a = keys[k];
    const Key& b = keys[k + 1];
    const bool own = a.span == kBezier2;
    return {{a.time, own ? a.time + a.p[2] : a.time + (b.time - a.time) / 3, b.time + b.p[0], b.time},
            {a.value, own ? a.value + a.p[3] : a.value + a.p[4] / 3, b.value + b.p[1], b.value}};
}

// The value between keys k and k + 1 at `time`; the span takes key k + 1's kind. For 2D
// Bezier spans the time is found exactly (see the search test for the format's own search).
double Expected(const std::vector<Key>& keys, double time)
{
    size_t k = 0;
    while (k + 2 < keys.size() && time > keys[k + 1].time) ++k;
    const Key& a = keys[k];
    const Key& b = keys[k + 1];
    if (time == a.time) return a.value;
    if (time == b.time) return b.value;
    const double s = (time - a.time) / (b.time - a.time);
    switch (b.span) {
    case kLine:
        return a.value + (b.value - a.value) * s;
    case kStep:
        return a.value;
    case kBezier2: {
        const Handles h = SpanHandles(keys, k);
        double lo = 0, hi = 1;
        for (int i = 0; i < 200; ++i) {
            const double mid = (lo + hi) / 2;
            (Blend(h.x[0], h.x[1], h.x[2], h.x[3], mid) > time ? hi : lo) = mid;
        }
        return Blend(h.y[0], h.y[1], h.y[2], h.y[3], (lo + hi) / 2);
    }
    default:
        return Cubic(a.value, b.value, Outgoing(keys, k), Incoming(keys, k + 1), s);
    }
}

// Three keys unevenly spaced, so the middle key's tangents are scaled (0.4 of 1.0 before it,
// 0.6 after); times on and between them, at eighths of the spans, where the 2D Bezier's search
// for time ends on the time itself.
const double kTimes[] = {0.0, 0.05, 0.1, 0.2, 0.3, 0.4, 0.475, 0.55, 0.7, 0.85, 0.925, 1.0};

TEST(SceneEnvelopeTest, EverySpanKindOnAndBetweenKeys)
{
    struct Row {
        const char* what;
        std::vector<Key> keys;
    };
    const Row rows[] = {
        {"TCB with tension, continuity and bias",
         {{0, 0, kTcb, {0.3, -0.2, 0.5}}, {3, 0.4, kTcb, {-0.4, 0.6, -0.3}}, {1, 1, kTcb, {0.2, -0.5, -0.6}}}},
        {"Hermite with edited tangents",
         {{0, 0, kHermite, {0, 0, 0, 0, 2.5}}, {3, 0.4, kHermite, {0, 0, 0, -4, 1.5}}, {1, 1, kHermite, {0, 0, 0, 6, 0}}}},
        {"1D Bezier", {{0, 0, kBezier, {0, 0, 0, 0, -1}}, {3, 0.4, kBezier, {0, 0, 0, 2, 2}}, {1, 1, kBezier, {0, 0, 0, -3, 0}}}},
        {"linear", {{0, 0, kLine, {}}, {3, 0.4, kLine, {}}, {1, 1, kLine, {}}}},
        {"stepped", {{0, 0, kStep, {}}, {3, 0.4, kStep, {}}, {1, 1, kStep, {}}}},
        // Each span takes the later key's kind; the tangent leaving a key follows its own.
        {"TCB, Hermite, linear", {{0, 0, kTcb, {}}, {3, 0.4, kHermite, {0, 0, 0, -2, 5}}, {1, 1, kLine, {}}}},
        {"linear into Hermite into TCB", {{0, 0, kLine, {}}, {3, 0.4, kHermite, {0, 0, 0, 1, -1}}, {1, 1, kTcb, {0.5}}}},
        {"Hermite into stepped", {{0, 0, kHermite, {0, 0, 0, 0, 4}}, {3, 0.4, kStep, {}}, {1, 1, kHermite, {0, 0, 0, 1}}}},
        // Handles a third of the span in, so the span's time runs evenly with its parameter.
        {"2D Bezier",
         {{0, 0, kBezier2, {0, 0, 0.4 / 3, 2}}, {3, 0.4, kBezier2, {-0.4 / 3, 0.5, 0.2, -1}},
          {1, 1, kBezier2, {-0.2, 1.5, 0, 0}}}},
        // A 2D Bezier span after a key of another kind: a third of the span on, raised by a
        // third of the key's outgoing tangent (p5).
        {"Hermite into 2D Bezier",
         {{0, 0, kHermite, {0, 0, 0, 0, 3}}, {3, 0.4, kBezier2, {-0.4 / 3, 1, 0.2, 0}}, {1, 1, kBezier2, {-0.2, 0, 0, 0}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SceneDescription scene;
        std::string error;
        ASSERT_TRUE(Read(Scene(3, row.keys), scene, error)) << error;
        EXPECT_TRUE(scene.warnings.empty());
        for (double t : kTimes) EXPECT_NEAR(XOf(scene).Evaluate(t), Expected(row.keys, t), 1e-9) << "at " << t;
        // On the keys exactly the keys' values.
        for (const Key& k : row.keys) EXPECT_EQ(XOf(scene).Evaluate(k.time), k.value);
    }
}

TEST(SceneEnvelopeTest, TwoDimensionalBezierSearchesForTimeAsTheFormatDoes)
{
    // Handles far from the thirds: time runs unevenly along the span. The format halves the
    // parameter's interval until the curve's time is within 1e-4 of the time asked for, so at
    // the times of s = 1/2, 1/4, 3/4, 3/8 the search ends on that s exactly, and elsewhere the
    // value is that of a time within 1e-4.
    const std::vector<Key> keys = {{1, 2, kBezier2, {0, 0, 0.9, 4}}, {5, 3, kBezier2, {-0.05, -0.5, 0, 0}}};
    SceneDescription scene;
    std::string error;
    ASSERT_TRUE(Read(Scene(3, keys), scene, error)) << error;
    const Handles h = SpanHandles(keys, 0);
    for (double s : {0.5, 0.25, 0.75, 0.375}) {
        SCOPED_TRACE(s);
        const double time = Blend(h.x[0], h.x[1], h.x[2], h.x[3], s);
        EXPECT_NEAR(XOf(scene).Evaluate(time), Blend(h.y[0], h.y[1], h.y[2], h.y[3], s), 1e-9);
    }
    // Within 1e-4 of the first halving's time the search stops there, not at the time itself.
    const double half = Blend(h.x[0], h.x[1], h.x[2], h.x[3], 0.5);
    EXPECT_NEAR(XOf(scene).Evaluate(half + 0.5e-4), Blend(h.y[0], h.y[1], h.y[2], h.y[3], 0.5), 1e-9);
    EXPECT_GT(std::fabs(Expected(keys, half + 0.5e-4) - Blend(h.y[0], h.y[1], h.y[2], h.y[3], 0.5)), 1e-5);
    for (double time : {2.1, 2.33, 2.6, 2.97}) {
        SCOPED_TRACE(time);
        const double got = XOf(scene).Evaluate(time);
        const double low = Expected(keys, time - 1e-4), high = Expected(keys, time + 1e-4);
        EXPECT_GE(got, std::min(low, high) - 1e-9);
        EXPECT_LE(got, std::max(low, high) + 1e-9);
    }
    // Handles that turn time back on itself still give a value, within the span's reach.
    const std::vector<Key> loop = {{0, 0, kBezier2, {0, 0, 3, 1}}, {1, 1, kBezier2, {-3, 1, 0, 0}}};
    ASSERT_TRUE(Read(Scene(3, loop), scene, error)) << error;
    for (double t : {0.2, 0.5, 0.8}) EXPECT_TRUE(std::isfinite(XOf(scene).Evaluate(t))) << t;
}

TEST(SceneEnvelopeTest, LinearBehavioursGoOnAlongKeyedTangents)
{
    struct Case {
        const char* what;
        std::vector<Key> keys;
        double at;
        double x;
    };
    const Case cases[] = {
        // After the last key along its incoming tangent per unit of time: 6 / 0.6 a second.
        {"Hermite after", {{0, 0, kHermite, {}}, {3, 0.4, kHermite, {}}, {1, 1, kHermite, {0, 0, 0, 6, 0}}}, 1.5, 1 + 5},
        // Before the first key along its outgoing tangent: 2 / 0.4 a second.
        {"Hermite before", {{0, 0, kHermite, {0, 0, 0, 0, 2}}, {3, 0.4, kHermite, {}}}, -0.5, -2.5},
        // A 2D Bezier end key: the slope of its handle, value over time offset.
        {"2D Bezier after", {{0, 0, kLine, {}}, {3, 0.4, kBezier2, {-0.1, -0.3, 0, 0}}}, 0.6, 3 + 0.6},
        {"stepped after", {{0, 0, kLine, {}}, {3, 0.4, kStep, {}}}, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneDescription scene;
        std::string error;
        ASSERT_TRUE(Read(Scene(3, c.keys, 5, 5), scene, error)) << error;
        EXPECT_NEAR(XOf(scene).Evaluate(c.at), c.x, 1e-9);
    }
}

TEST(SceneEnvelopeTest, VersionTwoChannelKeyListsReadAsLaterEnvelopes)
{
    const std::vector<Key> keys = {
        {0, 0, kTcb, {0.3, -0.2, 0.5}}, {3, 0.4, kHermite, {0, 0, 0, -4, 1.5}}, {1, 1, kBezier2, {-0.2, 1.5, 0, 0}}};
    for (int after : {0, 2, 4}) {
        SCOPED_TRACE(after);
        SceneDescription two, three;
        std::string error;
        ASSERT_TRUE(Read(Scene(2, keys, 3, after), two, error)) << error;
        ASSERT_TRUE(Read(Scene(3, keys, 3, after), three, error)) << error;
        EXPECT_EQ(two.version, 2);
        ASSERT_EQ(two.items.size(), 1u);
        EXPECT_EQ(two.items[0].name, "Swing");
        EXPECT_TRUE(two.items[0].motion.timesInSeconds);
        for (double t : {-0.7, -0.2, 0.0, 0.3, 0.4, 0.7, 1.0, 1.3, 2.6})
            EXPECT_EQ(XOf(two).Evaluate(t), XOf(three).Evaluate(t)) << t;
    }

    // A whole item: nine channels (heading in radians), one pair of behaviours per channel,
    // a parent counted from 1 as the older scenes count objects.
    std::string text = "LWSC\n2\n\nFramesPerSecond 25\nLoadObject Objects/Base.lwo\nLoadObject Objects/Arm.lwo\n"
                       "ObjectMotion (unnamed)\n  9\n";
    const double rest[9] = {1, 2, 3, 0, 0, 0, 1, 1, 1};
    std::string pairs;
    for (int c = 0; c < 9; ++c) {
        if (c == ItemMotion::kHeading)
            text += "  2\n  0 0 3 0 0 0 0 0 0\n  1.5707963267948966 2 3 0 0 0 0 0 0\n";
        else
            text += "  1\n  " + Number(rest[c]) + " 0 0 0 0 0 0 0 0\n";
        pairs += c == ItemMotion::kHeading ? " 1 2" : " 1 1";
    }
    text += "Pre/PostBehavior" + pairs + "\nParentObject 1\n";
    SceneDescription scene;
    std::string error;
    ASSERT_TRUE(Read(text, scene, error)) << error;
    ASSERT_EQ(scene.items.size(), 2u);
    EXPECT_EQ(*scene.framesPerSecond, 25.0);
    EXPECT_EQ(scene.items[1].parent, 0);
    const ItemMotion& arm = scene.items[1].motion;
    EXPECT_EQ(arm.channels[ItemMotion::kZ].Evaluate(7.0), 3.0);
    EXPECT_NEAR(arm.channels[ItemMotion::kHeading].Evaluate(1.0), 1.5707963267948966 / 2, 1e-15);
    EXPECT_NEAR(arm.channels[ItemMotion::kHeading].Evaluate(3.0), 1.5707963267948966 / 2, 1e-15);  // repeat
    EXPECT_EQ(arm.channels[ItemMotion::kHeading].After(), CurveBehavior::kRepeat);
    EXPECT_EQ(arm.channels[ItemMotion::kX].After(), CurveBehavior::kConstant);

    // The behaviours reach their motion's channels with many items added in between.
    std::string later = Scene(2, keys, 1, 1);
    later.erase(later.rfind("Pre/PostBehavior"));
    for (int i = 0; i < 40; ++i) later += "AddNullObject N" + std::to_string(i) + "\n";
    ASSERT_TRUE(Read(later + "Pre/PostBehavior 0 0\n", scene, error)) << error;
    EXPECT_EQ(XOf(scene).After(), CurveBehavior::kReset);
    EXPECT_EQ(XOf(scene).Evaluate(1.5), 0.0);
}

TEST(SceneEnvelopeTest, FrameKeyedMotionFindsAKeyOnItsFrame)
{
    // Version 1 keys on frames; the host is asked in seconds, F / rate, and F / 30 * 30 is not
    // F for F = 31 or 62. A straight span to a key on that frame must give the key's value
    // there, and the reset after the last key must not begin yet.
    for (int frame : {31, 62, 123}) {
        SCOPED_TRACE(frame);
        ASSERT_NE(frame / 30.0 * 30.0, static_cast<double>(frame));
        const std::string text = "LWSC\n1\nFramesPerSecond 30\nLoadObject a.lwo\nObjectMotion (unnamed)\n 1\n 2\n 0\n 0 1 0 0 0\n"
                                 " 10\n " + std::to_string(frame) + " 1 0 0 0\nEndBehavior 0\n";
        SceneDescription scene;
        std::string error;
        ASSERT_TRUE(Read(text, scene, error)) << error;
        CStandInHost host;
        host.SetFrameRate(30);
        const std::vector<HostItemID> ids = FillStandInHost(scene, host);
        EXPECT_EQ(host.PositionAt(ids[0], frame / 30.0).x, 10.0);
        EXPECT_EQ(host.PositionAt(ids[0], (frame + 1) / 30.0).x, 0.0);
    }
}

TEST(SceneEnvelopeTest, RefusalsSayWhatIsAllowed)
{
    const std::string motion = "LWSC\n3\nAddNullObject N\nObjectMotion\nNumChannels 9\n";  // NumChannels on line 5
    const std::string envelope = "{ Envelope\n 1\n Key 0 0 0 0 0 0 0 0 0\n}\n";
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {motion + "Channel 99999999999\n" + envelope,
         "e.lws:6: Channel 99999999999: the ObjectMotion has 9 channels, numbered 0 to 8"},
        {motion + "Channel 9\n" + envelope, "e.lws:6: Channel 9: the ObjectMotion has 9 channels, numbered 0 to 8"},
        {motion + "Channel -1\n" + envelope, "e.lws:6: Channel -1: the ObjectMotion has 9 channels"},
        {"LWSC\n3\nAddNullObject N\nObjectMotion\nNumChannels 99999999999\n",
         "e.lws:5: NumChannels wants a count of channels (a whole number from 0 to 2147483647), not '99999999999'"},
        {"LWSC\n1\nLoadObject a.lwo\nObjectMotion (unnamed)\n 99999999999\n",
         "e.lws:5: '99999999999' is not a channel count of ObjectMotion (a whole number from 1 to 2147483647)"},
        // Version 2: keys and channels announced but not given, behaviours that do not pair up.
        {"LWSC\n2\nLoadObject a.lwo\nObjectMotion (unnamed)\n 2\n 3\n 0 0 0 0 0 0\n 1 1 0 0 0 0\n 1\n 0 0 0 0 0 0\n",
         "e.lws:6: channel 0 of the ObjectMotion of 'a' announces 3 keys but gives 2"},
        {"LWSC\n2\nLoadObject a.lwo\nObjectMotion (unnamed)\n 2\n 1\n 0 0 0 0 0 0\n", "e.lws:4: the ObjectMotion block is cut off"},
        {"LWSC\n2\nLoadObject a.lwo\nObjectMotion (unnamed)\n 1\n 1\n 0 0\n", "e.lws:7: a key wants its value, time and span type"},
        {"LWSC\n2\nLoadObject a.lwo\nObjectMotion (unnamed)\n 2\n 1\n 0 0 0\n 1\n 0 0 0\nPre/PostBehavior 1 1 1\n",
         "e.lws:10: Pre/PostBehavior wants a pair of behaviours for each of the 2 channels, or one pair for all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SceneDescription scene;
        std::string error;
        EXPECT_FALSE(Read(c.text, scene, error));
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
}

TEST(SceneEnvelopeTest, WarningsForWhatIsNotFollowedExactly)
{
    // Seven lines up to the envelope of channel 0.
    const std::string head = "LWSC\n3\nAddNullObject N\nObjectMotion\nNumChannels 1\nChannel 0\n{ Envelope\n";
    const std::string head2 = "LWSC\n3\nAddNullObject N\nObjectMotion\nNumChannels 2\nChannel 0\n{ Envelope\n";
    struct Case {
        std::string text;
        std::vector<std::string> warnings;
        double at;  // where channel 0 is evaluated
        double x;
    };
    const Case cases[] = {
        // Unknown span types: once per channel, the spans taken straight.
        {head2 + " 3\n Key 0 0 0 0 0 0 0 0 0\n Key 2 1 7 0 0 0 0 0 0\n Key 4 2 9 0 0 0 0 0 0\n}\n"
                "Channel 1\n{ Envelope\n 2\n Key 0 0 0\n Key 1 1 6\n}\n",
         {"e.lws:10: span type 7 in channel 0 of the ObjectMotion of 'N' is not known; its spans are taken as straight lines",
          "e.lws:17: span type 6 in channel 1 of the ObjectMotion of 'N'"},
         1.5, 3},
        // Two keys at one time: the later one is kept.
        {head + " 3\n Key 0 0 3 0 0 0 0 0 0\n Key 5 1 3 0 0 0 0 0 0\n Key 2 1 3 0 0 0 0 0 0\n}\n",
         {"e.lws:11: a second key at 1 s in channel 0 of the ObjectMotion of 'N'; it takes the place of the first"}, 1, 2},
        {"LWSC\n1\nLoadObject a.lwo\nObjectMotion (unnamed)\n 1\n 2\n 4\n 0 1 0 0 0\n 6\n 0 1 0 0 0\n",
         {"e.lws:10: a second key at frame 0 in the ObjectMotion of 'a'; it takes the place of the first"}, 0, 6},
        {"LWSC\n2\nLoadObject a.lwo\nObjectMotion (unnamed)\n 1\n 2\n 4 0.5 3\n 6 0.5 3\n",
         {"e.lws:8: a second key at 0.5 s in channel 0 of the ObjectMotion of 'a'"}, 0.5, 6},
        // Behaviours without a known number: the end key's value holds.
        {head + " 2\n Key 0 0 3\n Key 2 1 3\n Behaviors 1 9\n}\n",
         {"e.lws:11: behaviour 9 of channel 0 of the ObjectMotion of 'N' is not known"}, 3, 2},
        {"LWSC\n1\nLoadObject a.lwo\nObjectMotion (unnamed)\n 1\n 2\n 0\n 0 1 0 0 0\n 2\n 1 1 0 0 0\nEndBehavior 7\n",
         {"e.lws:11: end behaviour 7 of the ObjectMotion of 'a' is not known"}, 30, 2},
        // A block within the envelope is passed over, once told.
        {head + " 2\n Key 0 0 3\n { Expression\n  x\n }\n { Modifier\n }\n Key 2 1 3\n}\n",
         {"e.lws:10: the 'Expression' block in channel 0 of the ObjectMotion of 'N' is not evaluated"}, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SceneDescription scene;
        std::string error;
        ASSERT_TRUE(Read(c.text, scene, error)) << error;
        ASSERT_EQ(scene.warnings.size(), c.warnings.size());
        for (size_t i = 0; i < c.warnings.size(); ++i)
            EXPECT_EQ(scene.warnings[i].rfind(c.warnings[i], 0), 0u) << scene.warnings[i];
        const CMotionCurve& x = XOf(scene);
        EXPECT_NEAR(x.Evaluate(c.at), c.x, 1e-12);
    }
}

}  // namespace
}  // namespace nimbrel
