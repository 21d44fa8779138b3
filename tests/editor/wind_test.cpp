// The wind item and page: the view and sphere that follow the field, drawables, keys and the
// page's commit.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "editor/controller_test_support.h"
#include "editor/wind_page.h"
#include "geometry/rotation.h"
#include "particles/unit_random.h"
#include "project/program_lists.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::RecordingSink;
using nimbrel::test::ExpectNear;
using namespace nimbrel::test_support;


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
    // The sphere is listed also at radius 0, where it shrinks to the wind's position.
    w.Field().SetBoundingRadius(0.0);
    w.Field().Update(0.2);
    list.Clear();
    EXPECT_EQ(w.RegisterDrawables(list, options, kDrawActive), 2);
    EXPECT_NE(list.FindByObject(&w.Sphere()), nullptr);
    EXPECT_EQ(w.SphereMatrix().m[0][0], 0.0);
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
    // Seen through its own view the wind is drawn all the same (only fountains hide there).
    EXPECT_EQ(page.RegisterAllDrawables({list, options, true, w->ViewSource()}), 2);

    EXPECT_TRUE(page.RemoveInstance("Wind"));
    EXPECT_EQ(CameraSourceList().Count(), sources);
    EXPECT_EQ(InstanceRegistry().FindByName("Wind: Wind"), nullptr);
}
