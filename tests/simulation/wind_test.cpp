// Wind: the force by place (sphere, falloff, swirl, inward pull), turbulence and its draws
// from the shared random source.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <numbers>

#include "geometry/rotation.h"
#include "particles/unit_random.h"
#include "simulation/particle_test_support.h"
#include "simulation/wind.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::RecordingSink;
using nimbrel::test::ExpectNear;
using namespace nimbrel::test_support;

TEST(Wind, ForceDependsOnPlaceInsideTheSphere)
{
    const struct {
        const char* name;
        double radius, falloff, strength, swirl, inward;
        Vector3D windAt, hpb, particleAt, force;
    } cases[] = {
        {"defaults push along +z anywhere", 0, 0, 1, 0, 0, {}, {}, {1e6, -3, 7}, {0, 0, 1}},
        {"just inside R 10", 10, 0, 1, 0, 0, {}, {}, {9.99, 0, 0}, {0, 0, 1}},
        {"exactly at R 10", 10, 0, 1, 0, 0, {}, {}, {0, 10, 0}, {0, 0, 0}},
        {"falloff 0.5 at distance 5: factor 1", 10, 0.5, 1, 0, 0, {}, {}, {0, 0, 5}, {0, 0, 1}},
        {"falloff 0.5 at distance 7.5: factor 0.5", 10, 0.5, 1, 0, 0, {}, {}, {7.5, 0, 0}, {0, 0, 0.5}},
        {"falloff 0.5 at the centre: factor 2", 10, 0.5, 1, 0, 0, {}, {}, {0, 0, 0}, {0, 0, 2}},
        {"swirl around the axis", 0, 0, 0, 1, 0, {}, {}, {1, 0, 0}, {0, -1, 0}},
        {"inward pull towards the axis", 0, 0, 0, 0, 1, {}, {}, {2, 0, 5}, {-2, 0, 0}},
        {"swirl and pull scale with falloff 1.5", 10, 0.5, 0, 1, 1, {}, {}, {0, 2.5, 0}, {3.75, -3.75, 0}},
        {"on the axis: no swirl, no pull", 0, 0, 0, 1, 1, {}, {}, {0, 0, 3}, {0, 0, 0}},
        {"placed and turned: heading 90 blows along +x",
         0, 0, 2, 1, 0, {10, 0, 0}, {std::numbers::pi / 2, 0, 0}, {10, 0, 1}, {2, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWindField wind;
        wind.SetBoundingRadius(c.radius);
        wind.SetFalloffFraction(c.falloff);
        wind.SetForwardStrength(c.strength);
        wind.SetSwirlStrength(c.swirl);
        wind.SetInwardStrength(c.inward);
        wind.SetLocalPosition(c.windAt);
        wind.SetLocalRotation(QuaternionFromHPB(c.hpb));
        wind.Update(0.0);
        ExpectNear(wind.ForceAt(c.particleAt), c.force);

        Particle p;
        p.position = c.particleAt;
        p.acceleration = {1, 1, 1};
        wind.ApplyToParticle(p);
        ExpectNear(p.acceleration, c.force + Vector3D(1, 1, 1));
    }
}

TEST(Wind, TurbulenceDrawsThreeNumbersAndScalesWithStrength)
{
    CWindField wind;
    wind.SetBoundingRadius(10.0);
    wind.Update(0.0);

    SetUnitRandomSeed(12345);
    wind.ForceAt({0, 0, 0});
    EXPECT_EQ(UnitRandomSeed(), 12345u) << "turbulence 0 draws nothing";

    wind.SetTurbulence(1.0);
    wind.SetForwardStrength(0.0);
    ExpectNear(wind.ForceAt({0, 0, 0}), {0, 0, 0});
    const uint32_t afterTurbulence = UnitRandomSeed();
    SetUnitRandomSeed(12345);
    UnitRandom();
    UnitRandom();
    UnitRandom();
    EXPECT_EQ(afterTurbulence, UnitRandomSeed()) << "strength 0 still draws three numbers";

    wind.ForceAt({0, 20, 0});
    EXPECT_EQ(UnitRandomSeed(), afterTurbulence) << "outside the sphere nothing is drawn";

    // With strength 2 and turbulence 0.5 the extra push has the length r1 × 0.5 × 2 in the
    // direction given by r2 and r3.
    wind.SetForwardStrength(2.0);
    wind.SetTurbulence(0.5);
    SetUnitRandomSeed(777);
    const double r1 = UnitRandom(), r2 = UnitRandom() * 6.28318530718, r3 = UnitRandom() * 6.28318530718;
    SetUnitRandomSeed(777);
    const Vector3D extra = wind.ForceAt({0, 0, 0}) - Vector3D(0, 0, 2);
    const double m = r1 * 0.5 * 2.0;
    ExpectNear(extra, {m * std::sin(r2) * std::cos(r3), m * std::sin(r2) * std::sin(r3), m * std::cos(r2)});
}

TEST(Wind, ResetPointsTheWindAlongZUntilTheNextUpdate)
{
    CWindField wind;
    wind.SetLocalRotation(QuaternionFromHPB({std::numbers::pi / 2, 0, 0}));
    wind.Update(1.0);
    ExpectNear(wind.Direction(), {1, 0, 0});
    wind.Reset(0.0);
    EXPECT_EQ(wind.Direction(), Vector3D(0, 0, 1));
    EXPECT_EQ(wind.Time(), 0.0);
    wind.Update(0.5);
    ExpectNear(wind.Direction(), {1, 0, 0});
}

TEST(Wind, TheSphereDecidesAsTheDistanceItselfWouldOnItsEdge)
{
    // Particles a few steps of a double either side of the edge, along each axis and a
    // diagonal, for radii of every size; then a radius edited after the update, and radii
    // that are no finite number above 0.
    const double radii[] = {1e-200, 1e-155, 0.3, 1.0, 2.5, 3.0000000000000004, 4.0, 7e153, 1e200};
    for (double radius : radii) {
        for (bool edited : {false, true}) {
            SCOPED_TRACE(std::to_string(radius) + (edited ? ", edited after the update" : ""));
            CWindField wind;
            wind.SetBoundingRadius(edited ? radius * 0.5 : radius);
            wind.SetTurbulence(1.0);
            wind.Update(0.0);
            if (edited) wind.SetBoundingRadius(radius);
            for (int axis = 0; axis < 4; ++axis) {
                double x = axis == 3 ? radius / std::sqrt(3.0) : radius;
                for (int k = 0; k < 3; ++k) x = std::nextafter(x, 0.0);
                for (int step = 0; step < 7; ++step, x = std::nextafter(x, HUGE_VAL)) {
                    const Vector3D at = axis == 0 ? Vector3D(x, 0, 0)
                                        : axis == 1 ? Vector3D(0, x, 0)
                                        : axis == 2 ? Vector3D(0, 0, -x)
                                                    : Vector3D(x, -x, x);
                    const bool outside = Length(at) >= radius;
                    double f;
                    EXPECT_EQ(!wind.FalloffAt(at, f), outside) << "at " << at.x << " " << at.y << " " << at.z;
                    EXPECT_EQ(wind.DrawsAt(at), outside ? 0 : 3);
                }
            }
        }
    }
    for (double radius : {-2.0, HUGE_VAL, std::numeric_limits<double>::quiet_NaN()}) {
        CWindField wind;
        wind.SetBoundingRadius(radius);
        wind.SetTurbulence(1.0);
        wind.Update(0.0);
        for (const Vector3D& at : {Vector3D(), Vector3D(1e300, 0, 0), Vector3D(3, 4, 0)}) {
            double f;
            EXPECT_EQ(!wind.FalloffAt(at, f), Length(at) >= radius) << radius;
        }
    }
}
