// CPositionedActor with a host parent: the parent's placement, velocity and spin reach the
// world state; the host is asked twelve times per evaluation, in a fixed order.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/rotation.h"
#include "platform/layout/stand_in_host.h"
#include "simulation/positioned_actor.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::ExpectNear;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

class TestActor : public CPositionedActor {
public:
    void ApplyToParticle(Particle&) override {}
};

void ExpectSameRotation(const Quaternion& a, const Quaternion& b)
{
    const Matrix3D ma = MatrixFromQuaternion(a), mb = MatrixFromQuaternion(b);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(ma.m[i][j], mb.m[i][j], 1e-12) << i << "," << j;
}

class PositionedActorTest : public ::testing::Test {
protected:
    void SetUp() override { host.Install(); }
    void TearDown() override
    {
        host.Uninstall();
        SetHostFrameRate(30.0);
    }

    // A host item keyed at two frames of the default 30 fps.
    HostItemID Keyed(const Vector3D& p0, const Vector3D& hpb0, double frame1, const Vector3D& p1, const Vector3D& hpb1)
    {
        HostItemID id = host.AddItem(NB_ITEM_OBJECT, "Parent");
        host.SetKey(id, 0, p0, hpb0);
        host.SetKey(id, frame1, p1, hpb1);
        return id;
    }

    CStandInHost host;
};

}  // namespace

TEST_F(PositionedActorTest, HalfFrameFollowsTheFrameRateAndRefusesBadRates)
{
    EXPECT_DOUBLE_EQ(HostHalfFrame(), 0.5 / 30.0);
    EXPECT_TRUE(SetHostFrameRate(25.0));
    EXPECT_DOUBLE_EQ(HostHalfFrame(), 0.02);
    for (double bad : {0.0, -24.0, std::nan(""), HUGE_VAL}) EXPECT_FALSE(SetHostFrameRate(bad));
    EXPECT_DOUBLE_EQ(HostFrameRate(), 25.0);
}

TEST_F(PositionedActorTest, TwelveQueriesInOrderAroundTheTime)
{
    SetHostFrameRate(25.0);
    TestActor actor;
    actor.SetParent(Keyed({}, {}, 10, {1, 0, 0}, {}));
    host.SetParamLogging(true);
    actor.Update(1.0);

    const auto& log = host.ParamLog();
    ASSERT_EQ(log.size(), 12u);
    const double times[3] = {1.0, 1.0 - 0.02, 1.0 + 0.02};
    const int codes[4] = {NB_PARAM_WORLD_POSITION, NB_PARAM_RIGHT, NB_PARAM_UP, NB_PARAM_FORWARD};
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(log[i].item, actor.Parent());
        EXPECT_EQ(log[i].code, codes[i % 4]) << i;
        EXPECT_DOUBLE_EQ(log[i].time, times[i / 4]) << i;
    }

    host.ClearParamLog();
    actor.SetParent(nullptr);
    actor.Update(1.0);
    EXPECT_TRUE(host.ParamLog().empty());
}

TEST_F(PositionedActorTest, StillParentCarriesThePlacementWithoutMotion)
{
    const Vector3D hpb(30 * kDeg, 10 * kDeg, 0);
    TestActor actor;
    actor.SetParent(Keyed({1, 2, 3}, hpb, 30, {1, 2, 3}, hpb));
    actor.SetLocalPosition({0, 0, 2});
    actor.Update(0.5);

    const Matrix3D axes = MatrixFromHPB(hpb);
    ExpectNear(actor.WorldPosition(), Vector3D(0, 0, 2) * axes + Vector3D(1, 2, 3), 1e-12);
    ExpectSameRotation(actor.WorldRotation(), QuaternionFromHPB(hpb));
    ExpectNear(actor.WorldVelocity(), {}, 1e-12);
    ExpectNear(actor.WorldAngularVelocity(), {}, 1e-12);
}

// The parent's velocity is a world-space quantity: it reaches the actor unchanged however the
// parent is turned.
TEST_F(PositionedActorTest, MovingParentGivesItsVelocityWhateverItsHeading)
{
    for (double heading : {0.0, 90 * kDeg, -135 * kDeg}) {
        SCOPED_TRACE(heading);
        TestActor actor;
        const Vector3D hpb(heading, 0, 0);
        actor.SetParent(Keyed({0, 0, 0}, hpb, 30, {5, 0, 0}, hpb));  // 5 units in one second
        actor.Update(0.5);
        ExpectNear(actor.WorldVelocity(), {5, 0, 0}, 1e-9);
        ExpectNear(actor.WorldPosition(), {2.5, 0, 0}, 1e-12);
        ExpectNear(actor.WorldAngularVelocity(), {}, 1e-12);
    }
}

// A parent turning at 1 rad/s about the vertical: the spin comes out the same whether the
// samples around the time straddle heading 0 or heading 180 degrees, where the host's two
// orientations fall into opposite quaternion hemispheres.
TEST_F(PositionedActorTest, SpinIsTheSameInOppositeHemispheres)
{
    const double h = HostHalfFrame();
    std::vector<Vector3D> spins;
    for (double centre : {10 * kDeg, kPi}) {
        SCOPED_TRACE(centre);
        // One radian per second: one second is 30 frames.
        TestActor actor;
        actor.SetParent(Keyed({}, {centre - 1, 0, 0}, 60, {}, {centre + 1, 0, 0}));
        actor.Update(1.0);
        spins.push_back(actor.WorldAngularVelocity());

        const Quaternion qb = QuaternionFromMatrix(MatrixFromHPB({centre - h, 0, 0}));
        const Quaternion qa = QuaternionFromMatrix(MatrixFromHPB({centre + h, 0, 0}));
        const double dot = qb.w * qa.w + qb.x * qa.x + qb.y * qa.y + qb.z * qa.z;
        EXPECT_EQ(dot < 0.0, centre == kPi);  // the case really crosses hemispheres
    }
    ExpectNear(spins[0], spins[1], 1e-9);
    EXPECT_NEAR(std::fabs(spins[0].y), 1.0, 1e-4);
    EXPECT_NEAR(spins[0].x, 0.0, 1e-12);
    EXPECT_NEAR(spins[0].z, 0.0, 1e-12);
}

// An actor away from a turning, pitched parent: its world velocity is the rate of change of
// its world position.
TEST_F(PositionedActorTest, TurningParentSwingsAnOffsetActor)
{
    TestActor actor;
    actor.SetParent(Keyed({1, 0, 0}, {0, 30 * kDeg, 0}, 30, {2, 1, 0}, {1.0, 30 * kDeg, 0}));
    actor.SetLocalPosition({1, 0.5, 2});
    const double t = 0.5, dt = 1e-4;
    actor.Update(t - dt);
    const Vector3D p0 = actor.WorldPosition();
    actor.Update(t + dt);
    const Vector3D p1 = actor.WorldPosition();
    actor.Update(t);
    ExpectNear(actor.WorldVelocity(), (p1 - p0) / (2 * dt), 1e-3);
    EXPECT_GT(Length(actor.WorldVelocity() - Vector3D(1, 1, 0)), 0.5);  // the swing is there
}

TEST_F(PositionedActorTest, LosingTheParentLeavesNoMotionBehind)
{
    TestActor actor;
    actor.SetParent(Keyed({}, {}, 30, {5, 0, 0}, {1.0, 0, 0}));
    actor.SetLocalPosition({1, 0, 0});
    actor.Update(0.5);
    EXPECT_GT(Length(actor.WorldVelocity()), 1.0);

    actor.SetParent(nullptr);
    actor.Update(0.5);
    EXPECT_EQ(actor.WorldPosition(), Vector3D(1, 0, 0));
    EXPECT_EQ(actor.WorldVelocity(), Vector3D());
    EXPECT_EQ(actor.WorldAngularVelocity(), Vector3D());
}

TEST_F(PositionedActorTest, WithoutAnItemServiceTheParentIsIgnored)
{
    TestActor actor;
    actor.SetParent(Keyed({7, 7, 7}, {}, 30, {8, 7, 7}, {}));
    actor.SetLocalPosition({1, 2, 3});
    host.Uninstall();
    actor.Update(0.5);
    EXPECT_EQ(actor.WorldPosition(), Vector3D(1, 2, 3));
    EXPECT_EQ(actor.WorldVelocity(), Vector3D());
}

// A host whose one item has scaled axes: the right, up and forward directions of a turned
// item, each stretched by its own factor.
namespace {

const Vector3D kScaledHpb(40 * kDeg, -20 * kDeg, 15 * kDeg);
const Vector3D kAxisScale(2.0, 0.5, 3.0);
int g_scaledItem = 0;

void ScaledParam(HostItemID, int code, double, double out[3])
{
    const Matrix3D m = MatrixFromHPB(kScaledHpb);
    Vector3D v(4, 5, 6);
    if (code >= NB_PARAM_RIGHT && code <= NB_PARAM_FORWARD) {
        const int row = code - NB_PARAM_RIGHT;
        const double s[3] = {kAxisScale.x, kAxisScale.y, kAxisScale.z};
        v = Vector3D(m.m[row][0], m.m[row][1], m.m[row][2]) * s[row];
    }
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

HostItemInfo g_scaledInfo{nullptr, nullptr, nullptr, nullptr, &ScaledParam};

void* ScaledGlobal(const char* name, int)
{
    return std::string_view(name) == NB_GLOBAL_ITEM_INFO ? &g_scaledInfo : nullptr;
}

}  // namespace

TEST(PositionedActorScale, WorldOrientationIgnoresNonUniformScale)
{
    HostGlobalFunc previous = GetHostGlobalFunction();

    // Non-uniform local size, no parent.
    TestActor free;
    const Quaternion turn = QuaternionFromHPB({25 * kDeg, 5 * kDeg, -10 * kDeg});
    free.SetLocalRotation(turn);
    free.SetLocalSize({1, 2, 3});
    free.Update(0);
    ExpectSameRotation(free.WorldRotation(), turn);

    // Non-uniform local size under a parent whose own axes are scaled unevenly: the world
    // orientation is the parent's turn; the world position uses the scaled axes.
    SetHostGlobalFunction(&ScaledGlobal);
    TestActor child;
    child.SetParent(&g_scaledItem);
    child.SetLocalSize({1, 2, 3});
    child.SetLocalPosition({1, 1, 1});
    child.Update(0);
    ExpectSameRotation(child.WorldRotation(), QuaternionFromHPB(kScaledHpb));
    const Matrix3D m = MatrixFromHPB(kScaledHpb);
    const Vector3D expected = Vector3D(m.m[0][0], m.m[0][1], m.m[0][2]) * 2.0 +
                              Vector3D(m.m[1][0], m.m[1][1], m.m[1][2]) * 0.5 +
                              Vector3D(m.m[2][0], m.m[2][1], m.m[2][2]) * 3.0 + Vector3D(4, 5, 6);
    ExpectNear(child.WorldPosition(), expected, 1e-12);
    ExpectNear(child.WorldVelocity(), {}, 1e-12);

    SetHostGlobalFunction(previous);
}
