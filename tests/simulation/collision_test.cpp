// Collision detection: the box test, the response on resting, moving and spinning boxes,
// marking, flat boxes and avoidance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "geometry/rotation.h"
#include "simulation/collision.h"
#include "simulation/particle_test_support.h"
#include "simulation/simulation_world.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::RecordingSink;
using nimbrel::test::ExpectNear;
using namespace nimbrel::test_support;

namespace {

// A box whose surface moves: its own velocity and spin (no parent).
class MovingBox : public CCollisionBox {
public:
    void SetMotion(const Vector3D& velocity, const Vector3D& spin)
    {
        MutableLocal().velocity = velocity;
        MutableLocal().angularVelocity = spin;
    }
};

// A box brought to time 0.1 after a reset at 0, so its step is 0.1 s.
void StepTo01(CCollisionShape& box)
{
    box.Reset(0.0);
    box.Update(0.1);
}

// A particle that moved from (0, 2, 0) to (0, 0.5, 0): into the default box through +y, with
// a third of the move inside.
Particle Falling(const Vector3D& velocity)
{
    Particle p;
    p.birthTime = 0.0f;
    p.previousPosition = {0, 2, 0};
    p.position = {0, 0.5, 0};
    p.velocity = velocity;
    return p;
}

}  // namespace

TEST(Collision, BoxTestFindsTheFaceOfEntryOnlyForMovesEndingInside)
{
    const CBoxTest box;
    const double eps = kCollisionEpsilon;
    const struct {
        const char* name;
        Vector3D end, start;
        bool hit;
        Vector3D normal, point;
        double fraction;
    } cases[] = {
        {"enters through +y", {0, 0.5, 0}, {0, 2, 0}, true, {0, 1, 0}, {0, 1, 0}, 1.0 / 3.0},
        {"the +x face is met first going back", {0.9, 0.5, 0}, {1.9, 2, 0}, true, {1, 0, 0}, {1, 0.65, 0}, 0.1},
        {"ends below the box after crossing it", {0, -2, 0}, {0, 2, 0}, false, {}, {}, 0},
        {"ends exactly on a face", {0, 1, 0}, {0, 2, 0}, false, {}, {}, 0},
        {"ends beyond 1 - eps", {0, 1 - eps / 10, 0}, {0, 2, 0}, false, {}, {}, 0},
        {"ends just inside 1 - eps", {0, 1 - 2 * eps, 0}, {0, 2, 0}, true, {0, 1, 0}, {0, 1, 0}, 2 * eps / (1 + 2 * eps)},
        {"already inside: the face ahead, fraction 0", {0, 0.5, 0}, {0, 0.4, 0}, true, {0, 1, 0}, {0, 1, 0}, 0.0},
        {"no move", {0, 0.5, 0}, {0, 0.5, 0}, false, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HitRecord hit;
        ASSERT_EQ(box.Test(c.end, c.start, &hit), c.hit);
        if (!c.hit) continue;
        ExpectNear(hit.normal, c.normal);
        ExpectNear(hit.point, c.point, 1e-9);
        EXPECT_NEAR(hit.fraction, c.fraction, 1e-9);
    }
    EXPECT_TRUE(box.Test({0, 0.5, 0}, {0, 0.5, 0}, nullptr)) << "without a record, inside is enough";

    // Containment at the corners of the cube, and of coordinates that are not numbers.
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double in = 1 - 2 * eps;
    const struct {
        Vector3D end;
        bool inside;
    } points[] = {
        {{in, in, in}, true},     {{-in, -in, -in}, true}, {{in, -in, 1.0}, false}, {{nan, 0, 0}, false},
        {{0, nan, 0}, false},     {{0, 0, nan}, false},    {{inf, 0, 0}, false},    {{0, -inf, 0}, false},
    };
    for (const auto& c : points) {
        SCOPED_TRACE(testing::PrintToString(std::vector<double>{c.end.x, c.end.y, c.end.z}));
        EXPECT_EQ(box.Contains(c.end), c.inside);
        EXPECT_EQ(box.Test(c.end, {0, 2, 0}, nullptr), c.inside);
    }

    const CSphereTest sphere(2.0);
    HitRecord hit;
    EXPECT_FALSE(sphere.Test({0, 3, 0}, {}, &hit));
    ASSERT_TRUE(sphere.Test({0, 0.5, 0}, {}, &hit));
    ExpectNear(hit.point, {0, 2, 0});
    ASSERT_TRUE(sphere.Test({}, {}, &hit));
    EXPECT_EQ(hit.normal, Vector3D());
}

TEST(Collision, BounceFromTheWorkedExampleMarksTheFirstCollisionOnly)
{
    for (bool markEvery : {false, true}) {
        SCOPED_TRACE(markEvery ? "Color Every Collision" : "first collision only");
        CCollisionBox box;
        box.SetMarkEveryCollision(markEvery);
        StepTo01(box);
        Particle p = Falling({0, -10, 0});
        box.ApplyToParticle(p);
        ExpectNear(p.position, {0, 1.0 + 5.0 / 30.0, 0});
        ExpectNear(p.velocity, {0, 5, 0});
        EXPECT_EQ(p.collisionTime, 0.1f);
        EXPECT_EQ(p.collisionColour, 255u);

        // A second collision, later and with another colour.
        box.SetCollisionColour(0x00FF00u);
        box.Update(0.2);
        p.previousPosition = {0, 2, 0};
        p.position = {0, 0.5, 0};
        p.velocity = {0, -10, 0};
        box.ApplyToParticle(p);
        EXPECT_EQ(p.collisionTime, markEvery ? 0.2f : 0.1f);
        EXPECT_EQ(p.collisionColour, markEvery ? 0x00FF00u : 255u);
    }

    // Right after a reset the step is 0: the particle stays on the hit point.
    CCollisionBox box;
    box.Update(5.0);
    box.Reset(1.0);
    EXPECT_EQ(box.Dt(), 0.0);
    Particle p = Falling({0, -10, 0});
    box.ApplyToParticle(p);
    ExpectNear(p.position, {0, 1, 0});

    // A collision at exactly -1 s is still a collision: the time is not the "not set" mark.
    CCollisionBox early;
    early.Reset(-1.0);
    Particle q = Falling({0, -10, 0});
    early.ApplyToParticle(q);
    EXPECT_NE(q.collisionTime, kTimeNotSet);
    EXPECT_NEAR(q.collisionTime, -1.0f, 1e-6f);
}

TEST(Collision, ResponseRelativeToTheSurfaceWithElasticityRoughnessAndStickiness)
{
    const Vector3D hitPoint{0, 1, 0};
    const struct {
        const char* name;
        double elasticity, stickiness, roughness;
        Vector3D boxVelocity, boxSpin, velocity, expected;
        bool travels;  // on along the new velocity for the rest of the step, else at the hit point
    } cases[] = {
        {"elasticity 0: the normal velocity becomes the surface's", 0, 0, 0, {0, 1, 0}, {}, {1, -2, 0}, {1, 1, 0}, true},
        {"stickiness 1: takes the surface's velocity and sticks", 0, 1, 0, {0, 1, 0}, {}, {1, -2, 0}, {0, 1, 0}, false},
        {"spinning box: the surface point moves with spin x lever", 0, 1, 0, {}, {0, 0, 1}, {0, -2, 0}, {-1, 0, 0}, false},
        {"large roughness: tangential -0.5 ut", 0.5, 0, 1, {}, {}, {1, -10, 0}, {-0.5, 5, 0}, true},
        {"small roughness slows the slide by 1.5 x r |vn|", 0.5, 0, 0.05, {}, {}, {1, -10, 0}, {0.25, 5, 0}, true},
        {"moving away: velocity kept, still placed and marked", 0.5, 0, 0, {}, {}, {0, 3, 0}, {0, 3, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MovingBox box;
        box.SetElasticity(c.elasticity);
        box.SetStickiness(c.stickiness);
        box.SetRoughness(c.roughness);
        box.SetMotion(c.boxVelocity, c.boxSpin);
        StepTo01(box);
        Particle p = Falling(c.velocity);
        box.ApplyToParticle(p);
        ExpectNear(p.velocity, c.expected);
        ExpectNear(p.position, c.travels ? hitPoint + c.expected * (0.1 / 3.0) : hitPoint);
        EXPECT_EQ(p.collisionTime, 0.1f);
    }
}

TEST(Collision, OnlyABoxWithoutVolumeIsFlat)
{
    const double deg = std::numbers::pi / 180.0;
    const struct {
        const char* name;
        Vector3D hpb, size;
        bool flat;
    } cases[] = {
        {"heading 90 degrees", {90 * deg, 0, 0}, {1, 1, 1}, false},
        {"heading 89 degrees", {89 * deg, 0, 0}, {1, 1, 1}, false},
        {"pitch 90 degrees", {0, 90 * deg, 0}, {1, 1, 1}, false},
        {"size 0 on y", {}, {1, 0, 1}, true},
        {"size not a number", {}, {std::nan(""), 1, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCollisionBox box;
        box.SetLocalRotation(QuaternionFromHPB(c.hpb));
        box.SetLocalSize(c.size);
        box.SetAvoidTime(1.0);
        StepTo01(box);
        EXPECT_EQ(box.IsFlat(), c.flat);
        if (c.flat) {
            EXPECT_EQ(box.InverseMatrix(), Matrix4D::Identity());
        }
        Particle p = Falling({0, -10, 0});
        box.ApplyToParticle(p);
        EXPECT_EQ(p.collisionTime != kTimeNotSet, !c.flat);
        if (c.flat) {
            EXPECT_EQ(p.acceleration, Vector3D()) << "and no avoidance";
        }
    }
}

// An unturned box tests containment axis by axis; it must decide as the full transform does,
// for points on its faces and for coordinates that are infinite or not numbers.
TEST(Collision, AnUnturnedBoxDecidesContainmentAsTheFullTransformDoes)
{
    CCollisionBox box;
    box.SetLocalPosition({0.25, -1.0, 0.5});
    box.SetLocalSize({3.0, 0.5, 2.0});
    StepTo01(box);
    ASSERT_TRUE(box.IsAligned());
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double hi = 1.0 - kCollisionEpsilon;
    const Vector3D places[] = {
        {0.25, -1.0, 0.5},          {0.25 + 3 * hi, -1.0, 0.5}, {0.25 + 3.0, -1.0, 0.5}, {0.25, -1.0 - 0.5 * hi, 0.5},
        {0.25, -0.5, 0.5},          {-2.75, -1.0, 2.5},         {inf, -1.0, 0.5},        {0.25, nan, 0.5},
        {0.25, -1.0, -inf},         {0.0, -inf, 0.0},           {nan, nan, nan},         {0.0, 0.0, 0.0},
    };
    for (const Vector3D& at : places) {
        SCOPED_TRACE(testing::PrintToString(std::vector<double>{at.x, at.y, at.z}));
        const bool inside = box.Box().Contains(TransformPoint(at, box.InverseMatrix()));
        Particle p;
        p.birthTime = 0.0f;
        p.position = at;
        p.previousPosition = {0.25, 5.0, 0.5};
        box.ApplyToParticle(p);
        EXPECT_EQ(p.collisionTime != kTimeNotSet, inside);
    }
    CCollisionBox turned;
    turned.SetLocalRotation(QuaternionFromHPB({0.3, 0.0, 0.0}));
    StepTo01(turned);
    EXPECT_FALSE(turned.IsAligned());
}

TEST(Collision, AvoidanceSteersAwayOnlyWhenTheLookAheadEndsInside)
{
    const struct {
        const char* name;
        double height;  // above the +y face at 1
        Vector3D acceleration;
    } cases[] = {
        {"3 m away: looks 1 m short of the face", 3.0, {0, 0, 0}},
        {"1.5 m away: looks 0.5 m inside", 1.5, {0, 2 * 0.75 * 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCollisionBox box;
        box.SetAvoidTime(1.0);
        box.SetAvoidStrength(2.0);
        StepTo01(box);
        Particle p;
        p.birthTime = 0.0f;
        p.position = p.previousPosition = {0, 1 + c.height, 0};
        p.velocity = {0, -2, 0};
        box.ApplyToParticle(p);
        ExpectNear(p.acceleration, c.acceleration);
        EXPECT_EQ(p.collisionTime, kTimeNotSet);
    }
}
