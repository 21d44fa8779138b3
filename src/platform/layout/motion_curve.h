// CMotionCurve: one animated channel of a host item, evaluated as the animator's envelopes
// are: Kochanek-Bartels (tension, continuity, bias) splines, Hermite and 1D Bezier spans with
// keyed tangents, 2D Bezier spans with handles in time and value, straight and stepped spans,
// and a behaviour before the first and after the last key. ItemMotion: the nine channels of
// an item (position, heading/pitch/bank in radians, scale) and the unit of their key times.
#pragma once

#include <cstddef>
#include <vector>

namespace nimbrel {

// What a channel does outside its keys.
enum class CurveBehavior {
    kReset = 0,         // the value is 0
    kConstant = 1,      // the nearest end key's value holds ("stop")
    kRepeat = 2,        // the keyed stretch starts over
    kOscillate = 3,     // the keyed stretch runs forwards, backwards, forwards...
    kOffsetRepeat = 4,  // repeats, each time shifted by the difference of the end values
    kLinear = 5,        // goes on along the end key's slope
};

// How the span that arrives at a key (from the key before it) is shaped. A key's shape also
// decides the tangent with which the next span leaves it.
enum class SpanShape {
    kSpline,    // Kochanek-Bartels through the neighbouring keys
    kLinear,    // a straight line
    kStepped,   // holds the earlier key's value up to this key
    kHermite,   // cubic Hermite with the keys' own tangents
    kBezier,    // 1D Bezier: the same curve as Hermite, from the same two tangents
    kBezier2D,  // cubic Bezier in (time, value) through the keys' handles
};

struct CurveKey {
    double time = 0.0;
    double value = 0.0;
    double tension = 0.0;
    double continuity = 0.0;
    double bias = 0.0;
    // Hermite and 1D Bezier keys: [0] the incoming and [1] the outgoing tangent, each a change
    // of value over a whole span (scaled down where the key has neighbours on both sides).
    // 2D Bezier keys: [0], [1] the incoming handle's time and value offsets from the key,
    // [2], [3] the outgoing handle's.
    double param[4] = {0.0, 0.0, 0.0, 0.0};
    SpanShape shape = SpanShape::kSpline;
};

class CMotionCurve {
public:
    // A curve without keys has the value `rest` at every time.
    explicit CMotionCurve(double rest = 0.0) : rest_(rest) {}

    // Puts the key in time order; a key at the same time is replaced. Keys with a time, value
    // or parameter that is not a finite number are refused.
    bool SetKey(const CurveKey& key);
    bool HasKeyAt(double time) const;
    const std::vector<CurveKey>& Keys() const { return keys_; }

    void SetBehaviors(CurveBehavior before, CurveBehavior after)
    {
        before_ = before;
        after_ = after;
    }
    CurveBehavior Before() const { return before_; }
    CurveBehavior After() const { return after_; }
    double Rest() const { return rest_; }

    // The value at `time` (in the keys' unit). A lone key holds at every time; a time that is
    // not a number gives the first key's value. Allocates nothing.
    double Evaluate(double time) const;

private:
    // Inside the keyed stretch: span i runs from key i to key i + 1.
    double OnSpan(size_t span, double time) const;
    // The tangents of span i (value change over the whole span) at its start and its end.
    double StartTangent(size_t span) const;
    double EndTangent(size_t span) const;
    // A 2D Bezier span: the curve's parameter for the time, then its value there.
    double Bezier2D(size_t span, double time) const;
    // Outside the keyed stretch.
    double Beyond(double time, bool after) const;

    std::vector<CurveKey> keys_;  // ascending times, no two alike
    double rest_;
    CurveBehavior before_ = CurveBehavior::kConstant;
    CurveBehavior after_ = CurveBehavior::kConstant;
};

// The motion of one host item: x, y, z, heading, pitch, bank (radians), scale x, y, z.
struct ItemMotion {
    enum Channel { kX, kY, kZ, kHeading, kPitch, kBank, kScaleX, kScaleY, kScaleZ, kChannels };

    ItemMotion();

    CMotionCurve channels[kChannels];
    // Key times are frames (evaluated at time x frame rate), or seconds.
    bool timesInSeconds = false;
};

}  // namespace nimbrel
