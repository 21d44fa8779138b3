// Gravity: the force for its direction and strength, its effect through the world, its
// project keys; and the controller pages' shared bookkeeping: deletion and connections.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "editor/controller_test_support.h"
#include "editor/death_wish_page.h"
#include "editor/gravity_page.h"
#include "editor/wind_page.h"
#include "project/program_lists.h"
#include "simulation/simulation_world.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::RecordingSink;
using nimbrel::test::ExpectNear;
using namespace nimbrel::test_support;

namespace {

// The three controller pages on one world, with two stand-in groups.
class ControllerPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (CItemPage* page : Pages()) page->SetWorld(&world);
        world.AddSet(g1.set);
        world.AddSet(g2.set);
    }
    void TearDown() override
    {
        for (CItemPage* page : Pages()) page->RemoveAllInstances();
        world.RemoveSet(g1.set);
        world.RemoveSet(g2.set);
    }
    std::vector<CItemPage*> Pages() { return {&gravity, &wind, &death}; }

    template <typename Item>
    Item* Create(CItemPage& page, std::string name)
    {
        return static_cast<Item*>(page.CreateInstance(name));
    }

    std::vector<const CSimulationActor*> WorldActors() const
    {
        std::vector<const CSimulationActor*> out;
        for (auto& e : world.Actors()) out.push_back(e.object);
        return out;
    }

    CSimulationWorld world;
    CGravityPage gravity;
    CWindPage wind;
    CDeathWishPage death;
    TestGroup g1{8}, g2{8};
};

}  // namespace

TEST(Gravity, ForceFollowsOrientationAndStrength)
{
    const struct {
        const char* name;
        Vector3D hpb;
        double strength;
        Vector3D force;
    } cases[] = {
        {"default pulls down", CGravity::kDefaultOrientation, 9.81, {0.0, -9.81, 0.0}},
        {"negative strength pulls up", CGravity::kDefaultOrientation, -9.81, {0.0, 9.81, 0.0}},
        {"heading 90 degrees pulls along +x", {std::numbers::pi / 2.0, 0.0, 0.0}, 9.81, {9.81, 0.0, 0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CGravity g;
        g.SetOrientation(c.hpb);
        g.SetStrength(c.strength);
        g.Apply(0.0);
        ExpectNear(g.Actor().Force(), c.force);
        Particle p;
        p.acceleration = {1.0, 2.0, 3.0};
        g.Actor().ApplyToParticle(p);
        ExpectNear(p.acceleration, Vector3D(1.0, 2.0, 3.0) + c.force);
    }
    EXPECT_EQ(CGravity().Actor().Priority(), 50);
}

TEST_F(ControllerPages, GravityAcceleratesConnectedParticlesAtRestWhateverItsRadius)
{
    CGravity* g = Create<CGravity>(gravity, "Gravity");
    ASSERT_NE(g, nullptr);
    g->SetBoundingRadius(0.5);  // far smaller than the distance of the particle: no effect
    g->Apply(world.Time());
    Bear(g1.set, 0, 0.0f, {100.0, 0.0, 0.0});
    Bear(g2.set, 0, 0.0f);
    g1.set.RebuildLists();
    g2.set.RebuildLists();
    gravity.SetActiveInstance("Gravity");
    gravity.ToggleConnection(g1, true);

    const double dt = 0.1;
    world.Advance(dt);  // the integrator runs first, then gravity adds its pull
    world.Advance(dt);
    ExpectNear(g1.set.Records()[0].velocity, {0.0, -9.81 * dt, 0.0});
    ExpectNear(g2.set.Records()[0].velocity, {0.0, 0.0, 0.0});  // not connected
}

TEST(Gravity, KeysAreWrittenInOrderAndReadInAnyOrder)
{
    CGravity g;
    EXPECT_EQ(WrittenKeys(g), "Rotation (0 1.5708 0)\r\nStrength 9.81\r\nBoundingRadius 0\r\n");

    CGravity edited;
    edited.SetOrientation({0.25, -0.5, 1.0});
    edited.SetStrength(-3.5);
    edited.SetBoundingRadius(12.0);
    CGravity loaded;
    EXPECT_EQ(ReadKeys(loaded, WrittenKeys(edited)), BS_END_OF_FILE);
    EXPECT_EQ(loaded.Orientation(), Vector3D(0.25, -0.5, 1.0));
    EXPECT_EQ(loaded.Strength(), -3.5);
    EXPECT_EQ(loaded.BoundingRadius(), 12.0);

    CGravity partial;
    EXPECT_EQ(ReadKeys(partial, "Colour 7\r\nBoundingRadius 2\r\nStrength oops\r\n"), BS_END_OF_FILE);
    EXPECT_EQ(partial.BoundingRadius(), 2.0);
    EXPECT_EQ(partial.Strength(), 9.81);
    EXPECT_EQ(partial.Orientation(), CGravity::kDefaultOrientation);
}

TEST_F(ControllerPages, GravityPageStoresAppliesDragsAndAsksForRedrawAfterDirection)
{
    RecordingSink sink;
    gravity.SetNotificationSink(&sink);
    CGravity* g = Create<CGravity>(gravity, "Gravity");
    EXPECT_FALSE(gravity.ControlsEnabled());
    gravity.SetActiveInstance("Gravity");
    EXPECT_TRUE(gravity.ControlsEnabled());
    EXPECT_EQ(gravity.NameText(), "Gravity");
    EXPECT_EQ(gravity.StrengthBox().GetValue(), 9.81);

    gravity.StrengthBox().SetValue(2.0);
    gravity.LeaveField(CGravityPage::kStrengthField);
    ExpectNear(g->Actor().Force(), {0.0, -2.0, 0.0});
    EXPECT_TRUE(sink.sent.empty());

    gravity.RotationBox(0).SetValue(std::numbers::pi / 2.0);
    gravity.RotationBox(1).SetValue(0.0);
    gravity.SetNameText("Pull");
    gravity.LeaveField(CGravityPage::kHeadingField);
    ExpectNear(g->Actor().Force(), {2.0, 0.0, 0.0});
    EXPECT_EQ(sink.sent, (std::vector<int>{NM_NAMES_CHANGED, NM_ITEM_CHANGED}));
    EXPECT_NE(InstanceRegistry().FindByName("Gravity: Pull"), nullptr);

    // Mouse modes in order, "Rotate" first and chosen; steps of a tenth of a degree and of a
    // hundredth of the grid spacing per pixel.
    std::vector<std::string> modes;
    for (auto& e : gravity.Manipulators()) modes.push_back(e.name);
    EXPECT_EQ(modes, (std::vector<std::string>{"Rotate", "Strength"}));
    world.SetGridSpacing(2.0);
    gravity.SetActiveInstance("Pull");
    EXPECT_EQ(gravity.ActiveManipulator(), gravity.Manipulators().FindByName("Rotate")->object);
    gravity.DragActive(10, 0, 1);
    EXPECT_NEAR(g->Orientation().x, std::numbers::pi / 2.0 + std::numbers::pi / 180.0, 1e-12);
    gravity.SetManipulator("Strength");
    gravity.DragActive(50, 0, 1);
    EXPECT_NEAR(g->Strength(), 3.0, 1e-12);
    EXPECT_NEAR(Length(g->Actor().Force()), 3.0, 1e-12);  // the drag re-applied the item

    gravity.SetActiveInstance("");
    EXPECT_FALSE(gravity.StrengthBox().IsAttached());
    gravity.LeaveField(CGravityPage::kHeadingField);  // no active item: nothing happens
    EXPECT_EQ(sink.sent.size(), 2u);
}

TEST_F(ControllerPages, DeletingAControllerRemovesItFromEveryGroupAndTheWorld)
{
    CGravity* a = Create<CGravity>(gravity, "Gravity");
    CWind* w = Create<CWind>(wind, "Wind");
    CGravity* b = Create<CGravity>(gravity, "Gravity");
    CDeathWish* d = Create<CDeathWish>(death, "Death Wish");
    gravity.SetActiveInstance("Gravity");
    gravity.ToggleConnection(g1, true);
    gravity.ToggleConnection(g2, true);
    ASSERT_TRUE(g1.IsConnected(*a) && g2.IsConnected(*a));
    ASSERT_EQ(WorldActors(), (std::vector<const CSimulationActor*>{&world.Integrator(), &d->Actor(), &a->Actor(),
                                                                  &w->Field(), &b->Actor()}));

    EXPECT_TRUE(gravity.RemoveInstance("Gravity"));
    EXPECT_TRUE(g1.Connections().empty());
    EXPECT_TRUE(g2.Connections().empty());
    EXPECT_EQ(InstanceRegistry().FindByName("Gravity: Gravity"), nullptr);
    EXPECT_EQ(WorldActors(),
              (std::vector<const CSimulationActor*>{&world.Integrator(), &d->Actor(), &w->Field(), &b->Actor()}));
}

TEST_F(ControllerPages, ConnectingTwiceListsTheSetOnceAndDisconnectingAStrangerChangesNothing)
{
    CWind* w = Create<CWind>(wind, "Wind");
    wind.SetActiveInstance("Wind");
    wind.ToggleConnection(g1, true);
    wind.ToggleConnection(g1, true);
    EXPECT_EQ(w->Field().AffectedSets(), std::vector<CParticleSet*>{&g1.set});
    EXPECT_EQ(w->Connections().size(), 1u);
    EXPECT_EQ(g1.Connections().size(), 1u);

    wind.ToggleConnection(g2, false);
    EXPECT_EQ(w->Field().AffectedSets(), std::vector<CParticleSet*>{&g1.set});
    EXPECT_EQ(w->Connections().size(), 1u);

    wind.ToggleConnection(g1, false);
    EXPECT_TRUE(w->Field().AffectedSets().empty());
    EXPECT_TRUE(g1.Connections().empty());
}
