// The collision detection item and page: the project keys, and the page's drawing rule and
// commits.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "editor/collision_page.h"
#include "editor/controller_test_support.h"
#include "geometry/rotation.h"
#include "project/program_lists.h"
#include "simulation/simulation_world.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::RecordingSink;
using nimbrel::test::ExpectNear;
using namespace nimbrel::test_support;



TEST(Collision, KeysRoundTripAndOlderFilesLoadTheDefaults)
{
    CCollisionDetection c;
    c.SetPosition({1, 2, 3});
    c.SetOrientation({0.5, 0, 0});
    c.SetSize({2, 1, 1});
    CCollisionBox& b = c.Box();
    b.SetMarkEveryCollision(true);
    b.SetElasticity(0.75);
    b.SetCollisionColour(0x07FF8000u);
    b.SetRoughness(0.25);
    b.SetStickiness(0.1);
    b.SetAvoidTime(1.5);
    b.SetAvoidStrength(3);
    const std::string text = WrittenKeys(c);
    EXPECT_EQ(text,
              "Position (1 2 3)\r\nRotation (0.5 0 0)\r\nSize (2 1 1)\r\nAlwaysSetTime 1\r\nElasticity 0.75\r\n"
              "ShapeType BOX \r\nCollisionColor (0 128 255 7)\r\nRoughness 0.25\r\nStickiness 0.1\r\n"
              "AvoidTime 1.5\r\nAvoidStrength 3\r\n");

    CCollisionDetection loaded;
    EXPECT_EQ(ReadKeys(loaded, "Unknown 1\r\n" + text), BS_END_OF_FILE);
    EXPECT_EQ(WrittenKeys(loaded), text);

    CCollisionDetection older;
    ReadKeys(older, "ShapeType SPHERE\r\nCollisionColor (300 0 0 0)\r\nElasticity 0.2\r\nSize (1 2 3)\r\n");
    EXPECT_EQ(older.ShapeKind(), CCollisionDetection::kShapeBox);
    EXPECT_EQ(older.Box().CollisionColour(), kDefaultCollisionColour) << "an unreadable colour is passed over";
    EXPECT_EQ(older.Box().Elasticity(), 0.2);
    EXPECT_EQ(older.Size(), Vector3D(1, 2, 3));
    EXPECT_EQ(older.Box().Roughness(), 0.0);
    EXPECT_EQ(older.Box().Stickiness(), 0.0);
    EXPECT_EQ(older.Box().AvoidTime(), 0.0);
    EXPECT_EQ(older.Box().AvoidStrength(), 1.0);
    EXPECT_FALSE(older.Box().MarkEveryCollision());
}

TEST(Collision, PageRegistersDrawsByViewOptionAndCommits)
{
    CSimulationWorld world;
    CCollisionDetectionPage page;
    page.SetWorld(&world);
    RecordingSink sink;
    page.SetNotificationSink(&sink);
    const size_t sources = CameraSourceList().Count();

    std::string first = "Collision Detection", second = "Collision Detection";
    auto* a = static_cast<CCollisionDetection*>(page.CreateInstance(first));
    auto* b = static_cast<CCollisionDetection*>(page.CreateInstance(second));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(CameraSourceList().Count(), sources + 2);
    EXPECT_NE(InstanceRegistry().FindByName("Collision Detection: " + second), nullptr);
    ASSERT_NE(world.Find(a->Box()), nullptr);
    EXPECT_EQ(world.Find(a->Box())->priority, kCollisionPriority);

    page.SetActiveInstance(first);
    page.SetManipulator("Size");
    CViewOptions options;
    const struct {
        bool viewAll, pageShown;
        int count;
        const ViewPen* activeBoxPen;
    } cases[] = {
        {true, true, 4, &options.specialPen},
        {false, true, 2, &options.specialPen},
        {false, false, 2, &options.normalPen},  // the active one is drawn even when its page is not shown
    };
    for (const auto& c : cases) {
        options.viewAllCollisionShapes = c.viewAll;
        DrawList list;
        EXPECT_EQ(page.RegisterAllDrawables({list, options, c.pageShown, nullptr}), c.count);
        EXPECT_EQ(a->BoxDrawable().FirstPen(), c.activeBoxPen);
    }
    DrawList own;
    EXPECT_EQ(page.RegisterAllDrawables({own, options, true, a->ViewSource()}), 2) << "drawn in its own view too";

    // Sizes stay above 0, the elasticity at or above 0; the position moves box and view.
    page.SizeBox(1).SetValue(0.0);
    page.ElasticityBox().SetValue(-1.0);
    page.PositionBox(0).SetValue(4.0);
    page.LeaveField(CCollisionDetectionPage::kPositionXField);
    EXPECT_EQ(a->Size().y, 1.0);
    EXPECT_EQ(a->Box().Elasticity(), 0.0);
    EXPECT_EQ(a->Box().WorldPosition(), Vector3D(4, 0, 0));
    ExpectNear(a->View().VRP + a->View().PRP, {4, 0, 0});
    page.ClickColorEveryCollision(true);
    EXPECT_TRUE(a->Box().MarkEveryCollision());
    page.ClickBoxButton();
    page.ColorDialogEnded(true, 0x123456u);
    EXPECT_EQ(page.SwatchColour(), 0x123456u);
    page.ColorDialogEnded(false, 0u);
    EXPECT_EQ(page.SwatchColour(), 0x123456u);
    EXPECT_EQ(sink.sent, (std::vector<int>{NM_ITEM_CHANGED, NM_REFRESH_PREVIEW}));

    page.RemoveAllInstances();
    EXPECT_EQ(CameraSourceList().Count(), sources);
    EXPECT_EQ(world.Actors().Count(), 1u) << "only the integrator is left";
}
