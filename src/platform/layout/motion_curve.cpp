// CMotionCurve: Hermite spans with Kochanek-Bartels or keyed tangents, 2D Bezier spans, the
// end-key rules, straight and stepped spans, and the behaviours outside the keys.
#include "platform/layout/motion_curve.h"

#include <algorithm>
#include <cmath>

namespace nimbrel {

namespace {

// The cubic Bezier through x0..x3 at parameter t (0 to 1).
double Bezier(double x0, double x1, double x2, double x3, double t)
{
    const double c = 3.0 * (x1 - x0);
    const double b = 3.0 * (x2 - x1) - c;
    const double a = x3 - x0 - c - b;
    return ((a * t + b) * t + c) * t + x0;
}

// How close in time the 2D Bezier's parameter is searched for, in the keys' time unit: the
// animator's own evaluation stops halving there, so the curve lands where its does.
constexpr double kBezierTimeTolerance = 1e-4;
// A handle shorter in time than this counts as this long when its slope is taken.
constexpr double kShortestHandle = 1e-5;

// The slope a 2D Bezier handle gives, as a change of value over a span of `length`.
double HandleTangent(double timeOffset, double valueOffset, double length)
{
    const double change = valueOffset * length;
    return std::fabs(timeOffset) > kShortestHandle ? change / timeOffset : change / kShortestHandle;
}

}  // namespace

bool CMotionCurve::SetKey(const CurveKey& key)
{
    if (!std::isfinite(key.time) || !std::isfinite(key.value) || !std::isfinite(key.tension) ||
        !std::isfinite(key.continuity) || !std::isfinite(key.bias))
        return false;
    for (double p : key.param)
        if (!std::isfinite(p)) return false;
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const CurveKey& k, double t) { return k.time < t; });
    if (at != keys_.end() && at->time == key.time)
        *at = key;
    else
        keys_.insert(at, key);
    return true;
}

bool CMotionCurve::HasKeyAt(double time) const
{
    auto at = std::lower_bound(keys_.begin(), keys_.end(), time,
                               [](const CurveKey& k, double t) { return k.time < t; });
    return at != keys_.end() && at->time == time;
}

double CMotionCurve::Evaluate(double time) const
{
    if (keys_.empty()) return rest_;
    if (keys_.size() == 1 || std::isnan(time)) return keys_.front().value;
    if (time < keys_.front().time) return Beyond(time, false);
    if (time > keys_.back().time) return Beyond(time, true);
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](double t, const CurveKey& k) { return t < k.time; });
    // At the last key's time upper_bound finds no later key: that is the end of the last span.
    const size_t span = next == keys_.end() ? keys_.size() - 2 : static_cast<size_t>(next - keys_.begin()) - 1;
    return OnSpan(span, time);
}

double CMotionCurve::OnSpan(size_t span, double time) const
{
    const CurveKey& k0 = keys_[span];
    const CurveKey& k1 = keys_[span + 1];
    // On a key the key's own value, whatever the span's shape.
    if (time == k0.time) return k0.value;
    if (time == k1.time) return k1.value;
    const double s = (time - k0.time) / (k1.time - k0.time);
    if (s >= 1.0) return k1.value;
    switch (k1.shape) {
    case SpanShape::kLinear:
        return k0.value + (k1.value - k0.value) * s;
    case SpanShape::kStepped:
        return k0.value;
    case SpanShape::kBezier2D:
        return Bezier2D(span, time);
    case SpanShape::kSpline:
    case SpanShape::kHermite:
    case SpanShape::kBezier:
        break;
    }
    // Cubic Hermite over the span, s from 0 to 1; the tangents are changes over the span.
    const double s2 = s * s;
    const double s3 = s2 * s;
    const double h1 = 2.0 * s3 - 3.0 * s2 + 1.0;
    const double h2 = -2.0 * s3 + 3.0 * s2;
    const double h3 = s3 - 2.0 * s2 + s;
    const double h4 = s3 - s2;
    return h1 * k0.value + h2 * k1.value + h3 * StartTangent(span) + h4 * EndTangent(span);
}

double CMotionCurve::Bezier2D(size_t span, double time) const
{
    const CurveKey& k0 = keys_[span];
    const CurveKey& k1 = keys_[span + 1];
    // The outgoing handle: the earlier key's own when it is a 2D Bezier key, else a third of
    // the span on, raised by a third of its outgoing tangent.
    const bool own = k0.shape == SpanShape::kBezier2D;
    const double x1 = own ? k0.time + k0.param[2] : k0.time + (k1.time - k0.time) / 3.0;
    const double y1 = own ? k0.value + k0.param[3] : k0.value + k0.param[1] / 3.0;
    const double x2 = k1.time + k1.param[0];
    const double y2 = k1.value + k1.param[1];
    // Halve the parameter's interval until the curve's time is close enough. Handles that
    // make the time run backwards may never get there: the halving stops when the interval
    // can shrink no more.
    double lo = 0.0, hi = 1.0, t = 0.5;
    for (int i = 0; i < 64; ++i) {
        t = lo + (hi - lo) * 0.5;
        const double at = Bezier(k0.time, x1, x2, k1.time, t);
        if (std::fabs(time - at) <= kBezierTimeTolerance) break;
        (at > time ? hi : lo) = t;
    }
    return Bezier(k0.value, y1, y2, k1.value, t);
}

// Kochanek-Bartels tangents. The chord on the far side of a key is weighted by how long this
// span is against both spans together, so that keys unevenly spaced in time keep the speed
// through the key continuous. At the first and the last key there is no far chord: the
// tangent is the span's own chord, shaped by the key's parameters. Keyed (Hermite and 1D
// Bezier) tangents are scaled by the same weight where the key has neighbours on both sides.

double CMotionCurve::StartTangent(size_t span) const
{
    const CurveKey& k0 = keys_[span];
    const CurveKey& k1 = keys_[span + 1];
    const double chord = k1.value - k0.value;
    const CurveKey* before = span > 0 ? &keys_[span - 1] : nullptr;
    const double weight = before ? (k1.time - k0.time) / (k1.time - before->time) : 0.0;
    switch (k0.shape) {
    case SpanShape::kStepped:
        return 0.0;
    case SpanShape::kLinear:
        return before ? weight * ((k0.value - before->value) + chord) : chord;
    case SpanShape::kHermite:
    case SpanShape::kBezier:
        return before ? weight * k0.param[1] : k0.param[1];
    case SpanShape::kBezier2D:
        return HandleTangent(k0.param[2], k0.param[3], k1.time - k0.time);
    case SpanShape::kSpline:
        break;
    }
    const double near = (1.0 - k0.tension) * (1.0 - k0.continuity) * (1.0 - k0.bias);
    if (!before) return near * chord;
    const double far = (1.0 - k0.tension) * (1.0 + k0.continuity) * (1.0 + k0.bias);
    return weight * (far * (k0.value - before->value) + near * chord);
}

double CMotionCurve::EndTangent(size_t span) const
{
    const CurveKey& k0 = keys_[span];
    const CurveKey& k1 = keys_[span + 1];
    const double chord = k1.value - k0.value;
    const CurveKey* after = span + 2 < keys_.size() ? &keys_[span + 2] : nullptr;
    const double weight = after ? (k1.time - k0.time) / (after->time - k0.time) : 0.0;
    switch (k1.shape) {
    case SpanShape::kStepped:
        return 0.0;
    case SpanShape::kLinear:
        return after ? weight * ((after->value - k1.value) + chord) : chord;
    case SpanShape::kHermite:
    case SpanShape::kBezier:
        return after ? weight * k1.param[0] : k1.param[0];
    case SpanShape::kBezier2D:
        return HandleTangent(k1.param[0], k1.param[1], k1.time - k0.time);
    case SpanShape::kSpline:
        break;
    }
    const double near = (1.0 - k1.tension) * (1.0 - k1.continuity) * (1.0 + k1.bias);
    if (!after) return near * chord;
    const double far = (1.0 - k1.tension) * (1.0 + k1.continuity) * (1.0 - k1.bias);
    return weight * (far * (after->value - k1.value) + near * chord);
}

double CMotionCurve::Beyond(double time, bool after) const
{
    const CurveKey& first = keys_.front();
    const CurveKey& last = keys_.back();
    const CurveKey& end = after ? last : first;
    switch (after ? after_ : before_) {
    case CurveBehavior::kReset:
        return 0.0;
    case CurveBehavior::kConstant:
        return end.value;
    case CurveBehavior::kLinear: {
        const size_t span = after ? keys_.size() - 2 : 0;
        const double length = keys_[span + 1].time - keys_[span].time;
        const double slope = (after ? EndTangent(span) : StartTangent(span)) / length;
        const double value = end.value + slope * (time - end.time);
        return std::isfinite(value) ? value : end.value;
    }
    case CurveBehavior::kRepeat:
    case CurveBehavior::kOscillate:
    case CurveBehavior::kOffsetRepeat:
        break;
    }
    // Fold the time into the keyed stretch, counting the whole stretches passed over.
    const double length = last.time - first.time;
    double into = std::fmod(time - first.time, length);
    if (into < 0.0) into += length;
    const double cycles = std::floor((time - first.time) / length);
    if (!std::isfinite(into) || !std::isfinite(cycles)) return end.value;
    const CurveBehavior behavior = after ? after_ : before_;
    const bool backwards = behavior == CurveBehavior::kOscillate && std::fmod(cycles, 2.0) != 0.0;
    // Kept within the keys against rounding, so the evaluation does not come back here.
    const double local = std::clamp(backwards ? last.time - into : first.time + into, first.time, last.time);
    double value = Evaluate(local);
    if (behavior == CurveBehavior::kOffsetRepeat) value += cycles * (last.value - first.value);
    return value;
}

ItemMotion::ItemMotion()
{
    channels[kScaleX] = CMotionCurve(1.0);
    channels[kScaleY] = CMotionCurve(1.0);
    channels[kScaleZ] = CMotionCurve(1.0);
}

}  // namespace nimbrel
