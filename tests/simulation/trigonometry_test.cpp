// The wind's and the emitters' trigonometry: the shipped tables against the C library, the
// portable sine and cosine against correctly rounded values, and the bits of the functions
// that use them compared with a child process whose C library is told to take another code
// path (no FMA or AVX): they must not change, while the library's own results do.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <utility>

#include "particles/particle_set.h"
#include "particles/unit_random.h"
#include "simulation/fountain_emitter.h"
#include "simulation/trigonometry.h"
#include "simulation/wind.h"
#include "support/child_process.h"

using namespace nimbrel;

namespace {

// Units in the last place between two doubles of the same sign.
uint64_t UlpsApart(double a, double b)
{
    const auto x = static_cast<int64_t>(std::bit_cast<uint64_t>(a)), y = static_cast<int64_t>(std::bit_cast<uint64_t>(b));
    return static_cast<uint64_t>(x > y ? x - y : y - x);
}

struct Hasher {
    uint64_t h = 1469598103934665603ull;
    void Add(double v)
    {
        h ^= std::bit_cast<uint64_t>(v);
        h *= 1099511628211ull;
    }
    void Add(const Vector3D& v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
};

// The bits of what the simulation computes with sines and cosines: turbulent wind pushes,
// fountain births, and the portable function over the cone half-angles of a few spreads.
uint64_t FunctionFingerprint()
{
    Hasher h;
    CWindField wind;
    wind.SetTurbulence(1.7);
    wind.SetBoundingRadius(5.0);
    wind.SetSwirlStrength(0.3);
    wind.Update(0.0);
    RandomStream random{99};
    for (int i = 0; i < 40000; ++i) h.Add(wind.ForceAt({0.001 * i, 1.0, -0.5}, random));

    CEllipseEmitter emitter;
    emitter.Parameters().maxSpread = 2.5;
    emitter.Reset(0.0);
    SetUnitRandomSeed(4242);
    Particle p;
    for (int i = 0; i < 20000; ++i) {
        emitter.ApplyToParticle(p);
        h.Add(p.position);
        h.Add(p.velocity);
    }
    for (double spread : {std::numbers::pi / 4, 0.4, 6.28})
        for (uint32_t k = 0; k < kRandomValueCount; ++k) {
            const SineCosine sc = PortableSineCosine(RandomValueOf(k) * spread * 0.5);
            h.Add(sc.sine);
            h.Add(sc.cosine);
        }
    return h.h;
}

// The C library's own sines and cosines of the wind's angles.
uint64_t LibraryFingerprint()
{
    Hasher h;
    for (uint32_t k = 0; k < kRandomValueCount; ++k) {
        const double a = RandomValueOf(k) * kWindTurn;
        h.Add(std::sin(a));
        h.Add(std::cos(a));
    }
    return h.h;
}

constexpr const char* kChildVariable = "NIMBREL_TRIG_CHILD";
constexpr const char* kMark = "fingerprints ";

}  // namespace

TEST(Trigonometry, TablesAgreeWithTheLibraryToOneUnitInTheLastPlace)
{
    // Generated from this library on one machine; any other library variant is within one ulp.
    uint64_t worst = 0;
    for (uint32_t k = 0; k < kRandomValueCount; ++k) {
        const double wind = RandomValueOf(k) * kWindTurn, turn = kTwoPi * RandomValueOf(k);
        for (const auto& [table, angle] : {std::pair{WindAngle(k), wind}, std::pair{TurnAngle(k), turn}}) {
            worst = std::max(worst, UlpsApart(table.sine, std::sin(angle)));
            worst = std::max(worst, UlpsApart(table.cosine, std::cos(angle)));
        }
    }
    EXPECT_LE(worst, 1u);
    EXPECT_EQ(WindAngle(0).sine, 0.0);
    EXPECT_EQ(TurnAngle(32767).cosine, 1.0);  // 2π exactly gives cos 1 in double
}

TEST(Trigonometry, PortableSineCosineIsCorrectlyRounded)
{
    struct Case { double x, sine, cosine; };
    // Rounded from 113-bit quadruple precision.
    const Case cases[] = {
        {0x1.999999999999ap-4, 0x1.98eaecb8bcb2cp-4, 0x1.fd712f9a817c1p-1},
        {0x1p-1, 0x1.eaee8744b05fp-2, 0x1.c1528065b7d5p-1},
        {0x1.921fb54442d18p-1, 0x1.6a09e667f3bccp-1, 0x1.6a09e667f3bcdp-1},
        {0x1p+0, 0x1.aed548f090ceep-1, 0x1.14a280fb5068cp-1},
        {0x1.921fb54442d18p+0, 0x1p+0, 0x1.1a62633145c07p-54},
        {0x1p+1, 0x1.d18f6ead1b446p-1, -0x1.aa22657537205p-2},
        {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53, -0x1p+0},
        {-0x1.4p+1, -0x1.326af0dcfcab1p-1, -0x1.9a2f7ef858b7dp-1},
        {0x1.5798ee2308c3ap-27, 0x1.5798ee2308c3ap-27, 0x1p+0},
        {0x1.9p+6, -0x1.03425b78c4db8p-1, 0x1.b981dbf665fdfp-1},
        {0x1.81cd6c8b43958p+13, -0x1.687d5890974a5p-1, 0x1.6b94c3bbe24b8p-1},
        {0x1.921fb54442d18p-2, 0x1.87de2a6aea963p-2, 0x1.d906bcf328d46p-1},
        {0x1.921fb54442d18p+2, -0x1.1a62633145c07p-52, 0x1p+0},
        {-0x1.e240ca45a1cacp+19, -0x1.a3f16e3d46852p-2, 0x1.d2f6f0efb879cp-1},
    };
    for (const Case& c : cases) {
        const SineCosine sc = PortableSineCosine(c.x);
        EXPECT_EQ(sc.sine, c.sine) << std::hexfloat << c.x;
        EXPECT_EQ(sc.cosine, c.cosine) << std::hexfloat << c.x;
    }
    EXPECT_TRUE(std::signbit(PortableSineCosine(-0.0).sine));
    EXPECT_EQ(PortableSineCosine(-0.0).cosine, 1.0);
    EXPECT_TRUE(std::isnan(PortableSineCosine(NAN).sine));
    EXPECT_TRUE(std::isnan(PortableSineCosine(INFINITY).cosine));
    EXPECT_EQ(PortableSineCosine(1e300).sine, std::sin(1e300));  // beyond the range: the library's
}

// Run only as the child of the test below.
TEST(Trigonometry, ChildPrintsItsFingerprints)
{
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "the child of SameBitsWhateverCodePathTheLibraryTakes";
    std::printf("%s%016llx %016llx\n", kMark, static_cast<unsigned long long>(FunctionFingerprint()),
                static_cast<unsigned long long>(LibraryFingerprint()));
}

TEST(Trigonometry, SameBitsWhateverCodePathTheLibraryTakes)
{
    const test::ChildRun child =
        test::RunChild({test::SelfPath(), "--gtest_filter=Trigonometry.ChildPrintsItsFingerprints"},
                       {"GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4,-AVX", std::string(kChildVariable) + "=1"});
    ASSERT_EQ(child.status, 0) << child.out;
    const size_t at = child.out.find(kMark);
    ASSERT_NE(at, std::string::npos) << child.out;
    unsigned long long functions = 0, library = 0;
    ASSERT_EQ(std::sscanf(child.out.c_str() + at + std::string(kMark).size(), "%llx %llx", &functions, &library), 2);
    EXPECT_EQ(functions, FunctionFingerprint());
    // On a processor with FMA the library's own values do change: the setting took effect.
    if (library == LibraryFingerprint()) std::printf("note: the library gives the same values on both code paths here\n");
}
