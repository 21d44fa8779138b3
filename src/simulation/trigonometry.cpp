// Portable sine and cosine: reduction by π/2 and Taylor series, both in double-double
// arithmetic (a value is an unevaluated sum hi + lo), then one rounding to double. Only
// additions and multiplications of doubles are used, and the build forbids contracting them
// into fused multiply-adds, so every machine computes the same bits.
#include "simulation/trigonometry.h"

#include <cmath>

namespace nimbrel {

namespace {

struct DD {
    double hi;
    double lo;
};

// a + b exactly, when |a| >= |b|.
DD QuickTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

// a + b exactly.
DD TwoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a × b exactly (Dekker's product; the arguments here are far from overflow).
DD TwoProduct(double a, double b)
{
    constexpr double kSplitter = 134217729.0;  // 2^27 + 1
    const double p = a * b;
    const double ta = kSplitter * a, tb = kSplitter * b;
    const double ah = ta - (ta - a), al = a - ah;
    const double bh = tb - (tb - b), bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD Add(DD a, DD b)
{
    DD s = TwoSum(a.hi, b.hi);
    const DD t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = QuickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return QuickTwoSum(s.hi, s.lo);
}

DD Multiply(DD a, DD b)
{
    DD p = TwoProduct(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return QuickTwoSum(p.hi, p.lo);
}

DD Negate(DD a) { return {-a.hi, -a.lo}; }

// Taylor coefficients (-1)^n / (2n + 1)! and (-1)^n / (2n)! as double-double values; for
// |r| <= π/4 the first omitted terms lie below 2^-110.
constexpr DD kSine[] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {-0x1.2f49b46814157p-57, -0x1.2650f61dbdcb4p-112},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {-0x1.761b41316381ap-75, 0x1.3423c7d91404fp-130},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {-0x1.d1ab1c2dccea3p-94, -0x1.054d0c78aea14p-149},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
};
constexpr DD kCosine[] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {-0x1.0000000000000p-1, 0x0.0p+0},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {-0x1.6827863b97d97p-53, -0x1.eec01221a8b0bp-107},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {-0x1.0ce396db7f853p-70, 0x1.aebcdbd20331cp-124},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {-0x1.88e85fc6a4e5ap-89, 0x1.71c37ebd16540p-143},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {-0x1.3932c5047d60ep-108, -0x1.832b7b530a627p-162},
};

// Horner's scheme in z = r².
template <int N>
DD Series(const DD (&c)[N], DD z)
{
    DD p = c[N - 1];
    for (int i = N - 2; i >= 0; --i) p = Add(Multiply(p, z), c[i]);
    return p;
}

// π/2 as the sum of three doubles (about 160 bits).
constexpr double kHalfPi1 = 0x1.921fb54442d18p+0;
constexpr double kHalfPi2 = 0x1.1a62633145c07p-54;
constexpr double kHalfPi3 = -0x1.f1976b7ed8fbcp-110;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

}  // namespace

SineCosine PortableSineCosine(double x)
{
    if (!(std::fabs(x) <= 1e6)) return {std::sin(x), std::cos(x)};
    if (x == 0.0) return {x, 1.0};  // keeps the sign of a zero
    // x = k π/2 + r with |r| <= π/4 (a little more where the rounded k is off by one; the
    // series still converge there well within their error).
    const double k = std::nearbyint(x * kTwoOverPi);
    DD r = Add({x, 0.0}, Negate(TwoProduct(k, kHalfPi1)));
    r = Add(r, Negate(TwoProduct(k, kHalfPi2)));
    r = Add(r, {-(k * kHalfPi3), 0.0});
    const DD z = Multiply(r, r);
    const double s = Multiply(r, Series(kSine, z)).hi;
    const double c = Series(kCosine, z).hi;
    const long quadrant = static_cast<long>(k) & 3;
    switch (quadrant) {
    case 0: return {s, c};
    case 1: return {c, -s};
    case 2: return {-s, -c};
    default: return {-c, s};
    }
}

}  // namespace nimbrel
