// Wind: the force by place (sphere, falloff, swirl, inward pull), turbulence and its draws
// from the shared random source, the view and sphere that follow the field, drawables, keys
// and the page's commit.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/rotation.h"
#include "particles/unit_random.h"
#include "project/program_lists.h"
#include "simulation/controller_test_support.h"
#include "simulation/wind_page.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::RecordingSink;
using nimbrel::test::ExpectNear;
using namespace nimbrel::test_support;

namespace {

}  // namespace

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

TEST(Wind, ViewAndSphereFollowTheFieldAndDrawablesDependOnRadius)
{
    CWind w;
    w.SetPosition({1, 2, 3});
    w.SetOrientation({0, std::numbers::pi / 2, 0});
    w.Field().SetBoundingRadius(4.0);
    w.Apply(0.0);
    const Quaternion q = QuaternionFromHPB({0, std::numbers::pi / 2, 0});
    ExpectNear(w.View().VPN, RotateByQuaternion({0, 0, 1}, q));
    ExpectNear(w.View().VRP, Vector3D(1, 2, 3) - w.View().PRP);
    ASSERT_NE(w.View().window, nullptr);
    EXPECT_NEAR(w.View().window->max.y, 1.0 / 3.2, 1e-12);
    EXPECT_EQ(w.SphereMatrix(), ComposeTransform({1, 2, 3}, q, {4, 4, 4}));

    // The world's updates move them too, not only Apply.
    w.SetPosition({5, 0, 0});
    w.Field().SetLocalPosition({5, 0, 0});
    w.Field().Update(0.1);
    EXPECT_EQ(w.SphereMatrix().m[3][0], 5.0);

    CViewOptions options;
    DrawList list;
    EXPECT_EQ(w.RegisterDrawables(list, options, 0), 2);
    w.Field().SetBoundingRadius(0.0);
    list.Clear();
    EXPECT_EQ(w.RegisterDrawables(list, options, kDrawActive), 1);
}

TEST(Wind, KeysRoundTripAndOlderFilesLoadTheDefaults)
{
    CWind w;
    w.SetPosition({1, -2, 3.5});
    w.SetOrientation({0.5, 0.25, -1});
    CWindField& f = w.Field();
    f.SetBoundingRadius(10);
    f.SetFalloffFraction(0.25);
    f.SetForwardStrength(3);
    f.SetInwardStrength(-0.5);
    f.SetTurbulence(0.75);
    f.SetSwirlStrength(2);
    const std::string text = WrittenKeys(w);
    EXPECT_EQ(text,
              "Position (1 -2 3.5)\r\nRotation (0.5 0.25 -1)\r\nBoundingRadius 10\r\nFalloffPercentage 0.25\r\n"
              "ForwardStrength 3\r\nInwardStrength -0.5\r\nTurbulence 0.75\r\nSwirlStrength 2\r\n");

    CWind loaded;
    EXPECT_EQ(ReadKeys(loaded, "Extra 1\r\n" + text), BS_END_OF_FILE);
    EXPECT_EQ(WrittenKeys(loaded), text);

    CWind older;
    ReadKeys(older, "SwirlStrength 4\r\nPosition (1 2 3)\r\nForwardStrength 2\r\n");
    EXPECT_EQ(older.Position(), Vector3D(1, 2, 3));
    EXPECT_EQ(older.Field().ForwardStrength(), 2.0);
    EXPECT_EQ(older.Field().SwirlStrength(), 4.0);
    EXPECT_EQ(older.Field().Turbulence(), 0.0);
    EXPECT_EQ(older.Field().BoundingRadius(), 0.0);
}

TEST(Wind, PageListsTheViewClampsRangesAndSkipsTheWindSeenFromItself)
{
    CWindPage page;
    RecordingSink sink;
    const size_t sources = CameraSourceList().Count();
    page.SetNotificationSink(&sink);
    std::string name = "Wind";
    CWind* w = static_cast<CWind*>(page.CreateInstance(name));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(CameraSourceList().FindByObject(w->ViewSource()), nullptr);
    EXPECT_EQ(CameraSourceList().FindByObject(w->ViewSource())->name, "Wind");
    EXPECT_NE(InstanceRegistry().FindByName("Wind: Wind"), nullptr);

    page.SetActiveInstance("Wind");
    page.BoundingRadiusBox().SetValue(-3);
    page.FalloffBox().SetValue(1.5);
    page.InwardStrengthBox().SetValue(2);
    page.LeaveField(CWindPage::kInwardStrengthField);
    EXPECT_EQ(w->Field().BoundingRadius(), 0.0);
    EXPECT_EQ(w->Field().FalloffFraction(), 1.0);
    EXPECT_EQ(w->Field().InwardStrength(), 2.0);
    EXPECT_TRUE(sink.sent.empty());
    page.PositionBox(2).SetValue(4);
    page.LeaveField(CWindPage::kPositionZField);
    EXPECT_EQ(w->Field().WorldPosition(), Vector3D(0, 0, 4));
    EXPECT_EQ(sink.sent, std::vector<int>{NM_ITEM_CHANGED});

    std::vector<std::string> modes;
    for (auto& e : page.Manipulators()) modes.push_back(e.name);
    EXPECT_EQ(modes, (std::vector<std::string>{"Move", "Rotate", "Bounding Sphere", "Strength", "Inward Strength"}));
    EXPECT_EQ(page.ActiveManipulator(), page.Manipulators().FindByName("Move")->object);
    page.SetManipulator("Bounding Sphere");
    page.DragActive(-100, 0, 1);  // clamped at 0
    EXPECT_EQ(w->Field().BoundingRadius(), 0.0);
    page.DragActive(300, 0, 1);  // a hundredth of the grid spacing (1) per pixel
    EXPECT_NEAR(w->Field().BoundingRadius(), 3.0, 1e-12);
    EXPECT_NEAR(w->SphereMatrix().m[0][0], 3.0, 1e-12);  // the drag re-applied the item

    CViewOptions options;
    DrawList list;
    EXPECT_EQ(page.RegisterAllDrawables({list, options, true, nullptr}), 2);
    list.Clear();
    EXPECT_EQ(page.RegisterAllDrawables({list, options, true, w->ViewSource()}), 0);

    EXPECT_TRUE(page.RemoveInstance("Wind"));
    EXPECT_EQ(CameraSourceList().Count(), sources);
    EXPECT_EQ(InstanceRegistry().FindByName("Wind: Wind"), nullptr);
}
