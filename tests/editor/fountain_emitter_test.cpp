// The fountain emitter item: birth points and velocities, feeding several groups, project keys,
// its gizmos and pens, and its page.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "editor/fountain_emitter_item.h"
#include "editor/fountain_emitter_page.h"
#include "editor/particle_group_item.h"
#include "geometry/rotation.h"
#include "particles/particle_set.h"
#include "particles/unit_random.h"
#include "project/manipulator.h"
#include "preview/preview_renderer.h"
#include "preview/wireframe_models.h"
#include "project/block_stream.h"
#include "project/program_lists.h"
#include "project/view_options.h"
#include "simulation/fountain_emitter.h"
#include "simulation/simulation_world.h"
#include "simulation/emitter_test_support.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::RecordingSink;
using nimbrel::test::ExpectNear;
using namespace nimbrel::test_support;

namespace {

constexpr double kPi = std::numbers::pi;

}  // namespace

// --- Births -----------------------------------------------------------------------------------


// --- Birth points and velocities ---------------------------------------------------------------

TEST(FountainEmitter, SpreadsFixTheDirectionAroundTheTurnedZAxis)
{
    const struct {
        double minSpread, maxSpread;
        Vector3D rotation;
        Vector3D direction;  // expected unit direction of every velocity, world axes
    } cases[] = {
        {0.0, 0.0, {0, 0, 0}, {0, 0, 1}},
        {0.0, 0.0, {kPi / 2, 0, 0}, {1, 0, 0}},                                  // heading 90
        {0.0, 0.0, {0.3, -0.7, 1.1}, RotateByQuaternion({0, 0, 1}, QuaternionFromHPB({0.3, -0.7, 1.1}))},
        {2 * kPi, 2 * kPi, {0, 0, 0}, {0, 0, -1}},                               // half-angle pi
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxSpread);
        CFountainEmitterItem item;
        item.Parameters().minSpread = c.minSpread;
        item.Parameters().maxSpread = c.maxSpread;
        item.Rotation() = c.rotation;
        item.Apply(0.0);
        CParticleSet set;
        Fill(set, 50);
        BirthsPerStep(item.Emitter(), set, 0.5, 1);
        ASSERT_EQ(set.AliveList().count, 50u);
        for (const Particle& p : set.AliveList()) {
            const double speed = Length(p.velocity);
            EXPECT_GE(speed, 1.0);
            EXPECT_LE(speed, 2.0);
            ExpectNear(p.velocity / speed, c.direction, 1e-9);
        }
    }
}

TEST(FountainEmitter, AFullTurnOfSpreadReachesBehindTheEmitter)
{
    CFountainEmitterItem item;
    item.Parameters().maxSpread = 2 * kPi;
    item.Apply(0.0);
    CParticleSet set;
    Fill(set, 400);
    BirthsPerStep(item.Emitter(), set, 4.0, 1);
    int behind = 0;
    for (const Particle& p : set.AliveList()) behind += p.velocity.z < 0.0 ? 1 : 0;
    EXPECT_GT(behind, 50);
}

TEST(FountainEmitter, SizeZeroBirthsAtTheWorldPositionAtTheEmittersTime)
{
    CFountainEmitterItem item;
    item.Position() = {1, 2, 3};
    item.Size() = {0, 0, 0};
    item.Rotation() = {0.4, 0.2, 0.1};
    item.Apply(0.0);
    CParticleSet set;
    Fill(set, 20);
    BirthsPerStep(item.Emitter(), set, 0.1, 1);
    ASSERT_EQ(set.AliveList().count, 10u);
    for (const Particle& p : set.AliveList()) {
        EXPECT_EQ(p.position, Vector3D(1, 2, 3));
        EXPECT_EQ(p.previousPosition, p.position);
        EXPECT_EQ(p.birthTime, 0.1f);
        EXPECT_EQ(p.deathTime, kTimeNotSet);
    }

    // A birth at time -1 (the unset mark) is stored just after it, so the particle is alive.
    item.Emitter().Reset(-1.5);
    BirthsPerStep(item.Emitter(), set, 0.5, 1);
    ASSERT_EQ(set.AliveList().count, 20u);
    EXPECT_TRUE(set.Records()[10].IsAlive());
    EXPECT_NEAR(set.Records()[10].birthTime, -1.0f, 1e-6f);
}

TEST(FountainEmitter, BirthPointsLieInTheScaledTurnedSphere)
{
    CFountainEmitterItem item;
    item.Position() = {-1, 0, 5};
    item.Size() = {2, 0.5, 1};
    item.Rotation() = {0.5, 0.25, -0.3};
    item.Apply(0.0);
    CParticleSet set;
    Fill(set, 200);
    BirthsPerStep(item.Emitter(), set, 2.0, 1);
    Matrix4D inverse;
    ASSERT_TRUE(Inverse(item.Emitter().WorldMatrix(), inverse));
    for (const Particle& p : set.AliveList()) EXPECT_LE(Length(TransformPoint(p.position, inverse)), 1.0 + 1e-9);
}

// --- Groups ------------------------------------------------------------------------------------

TEST(FountainEmitterItem, TwoGroupsEachReceiveTheBirthsDue)
{
    CParticleGroup big, small;
    small.SetRequestedCount(10);
    small.Apply(0.0);
    small.Particles().SetRecycle(false);
    CFountainEmitterItem fountain;
    fountain.Parameters().birthRate = 4.0;
    fountain.Apply(0.0);
    for (CParticleGroup* g : {&big, &small}) {
        g->Connect(fountain, true);
        fountain.Connect(*g, true);
        fountain.Connect(*g, true);  // listed once
    }
    ASSERT_EQ(fountain.Emitter().AffectedSets().size(), 2u);

    CSimulationWorld world;
    world.AddSet(big.Particles());
    world.AddSet(small.Particles());
    world.AddActor(fountain.Emitter());
    world.SetTime(0.0);
    std::vector<uint32_t> bigCounts, smallCounts;
    for (int frame = 0; frame < 4; ++frame) {
        world.Advance(1.0);
        bigCounts.push_back(big.Particles().AliveList().count);
        smallCounts.push_back(small.Particles().AliveList().count);
    }
    EXPECT_EQ(bigCounts, (std::vector<uint32_t>{4, 8, 12, 16}));
    EXPECT_EQ(smallCounts, (std::vector<uint32_t>{4, 8, 10, 10}));

    fountain.DisconnectAll();
    EXPECT_TRUE(fountain.Emitter().AffectedSets().empty());
    EXPECT_FALSE(big.IsConnected(fountain));
    world.Advance(1.0);
    EXPECT_EQ(big.Particles().AliveList().count, 16u);
    world.RemoveActor(fountain.Emitter());
}

// --- Keys --------------------------------------------------------------------------------------

TEST(FountainEmitterItem, WritesItsKeysInOrderAndReadsThemInAnyOrder)
{
    CFountainEmitterItem item;
    item.Position() = {1, 2, 3};
    item.Rotation() = {0.5, 0, -0.25};
    item.Size() = {2, 2, 0.5};
    item.Parameters() = {50.0, 1.5, 3.0, 0.0, 0.5};
    std::ostringstream out;
    {
        BlockStream writer(out);
        item.Write(writer);
    }
    EXPECT_EQ(out.str(),
              "Position (1 2 3)\r\nRotation (0.5 0 -0.25)\r\nSize (2 2 0.5)\r\nBirthRate 50\r\n"
              "BirthSpeed 1.5 3\r\nSpreadAngle 0 0.5\r\nShapeType SPHERE \r\n");

    std::istringstream in("AddInstance \"Fountain Emitter\" 4 \"F\"\r\n{\r\n"
                          "SpreadAngle 0.25 1e+000\r\nShapeType CUBE\r\nSize (4 5 6)\r\nMystery 12\r\n"
                          "BirthSpeed 7 8\r\nBirthRate -3\r\nRotation (0.1 0.2 0.3)\r\nPosition (-1 -2 -3)\r\n"
                          "}\r\n");
    BlockStream reader(in);
    std::string key, value;
    ASSERT_EQ(reader.ReadPair(key, value), BS_OK);
    ASSERT_EQ(reader.OpenBlock(), BS_OK);
    CFountainEmitterItem loaded;
    EXPECT_EQ(loaded.Read(reader), BS_END_OF_BLOCK);
    EXPECT_EQ(loaded.Position(), Vector3D(-1, -2, -3));
    EXPECT_EQ(loaded.Rotation(), Vector3D(0.1, 0.2, 0.3));
    EXPECT_EQ(loaded.Size(), Vector3D(4, 5, 6));
    EXPECT_EQ(loaded.Parameters().birthRate, 0.0);  // never negative
    EXPECT_EQ(loaded.Parameters().minSpeed, 7.0);
    EXPECT_EQ(loaded.Parameters().maxSpeed, 8.0);
    EXPECT_EQ(loaded.Parameters().minSpread, 0.25);
    EXPECT_EQ(loaded.Parameters().maxSpread, 1.0);
    EXPECT_EQ(loaded.Shape(), CFountainEmitterItem::kShapeEllipse);
}

TEST(FountainEmitterItem, DefaultsAndTheViewFromTheEmitter)
{
    CFountainEmitterItem item;
    const RateEmitterParameters& q = item.Parameters();
    EXPECT_EQ(q.birthRate, 100.0);
    EXPECT_EQ(q.minSpeed, 1.0);
    EXPECT_EQ(q.maxSpeed, 2.0);
    EXPECT_EQ(q.minSpread, 0.0);
    EXPECT_EQ(q.maxSpread, kPi / 4);
    EXPECT_EQ(item.Emitter().InheritVelocity(), 0.0);
    EXPECT_EQ(item.Size(), Vector3D(1, 1, 1));
    EXPECT_EQ(item.Emitter().Priority(), 100);
    ASSERT_EQ(item.Actors().size(), 1u);
    EXPECT_EQ(item.Actors()[0], &item.Emitter());

    item.Position() = {2, 0, 0};
    item.Rotation() = {kPi / 2, 0, 0};
    item.Apply(1.0);
    CViewSpec* view = item.ViewSource();
    ASSERT_NE(view, nullptr);
    // Centre of projection at the emitter, looking along its +Z (here +X), plane one unit ahead.
    ExpectNear(view->VPN, {1, 0, 0});
    ExpectNear(view->VRP + view->PRP, {2, 0, 0});
    ExpectNear(view->VRP, {3, 0, 0});
    ASSERT_NE(view->window, nullptr);
    EXPECT_NEAR(view->window->max.y, 1 / 3.2, 1e-15);
}

namespace {

struct DrawnEntry {
    bool present = false;
    int priority = 0;
    const ViewPen* first = nullptr;
    const ViewPen* second = nullptr;
};

DrawnEntry Entry(const DrawList& list, const CGizmoDrawable& d)
{
    DrawnEntry out;
    if (auto* e = list.FindByObject(&d)) {
        out.present = true;
        out.priority = e->priority;
        out.first = d.FirstPen();
        out.second = d.SecondPen();
    }
    return out;
}

}  // namespace

TEST(FountainEmitterItem, RegistersItsGizmosWithThePensAndPrioritiesOfTheMouseTarget)
{
    CViewOptions o;
    const ViewPen *N = &o.normalPen, *D = &o.dynamicPen, *S = &o.specialPen;
    const struct {
        unsigned flags;
        int count;
        DrawnEntry arrow, cones, sphere;  // arrow: first = arrow pen, second = cross pen
    } cases[] = {
        {0, 1, {true, 10, N, N}, {}, {}},
        {1, 3, {true, 5, D, D}, {true, 5, D, D}, {true, 5, D, nullptr}},
        {3, 3, {true, 0, D, S}, {true, 5, D, D}, {true, 5, D, nullptr}},
        {5, 3, {true, 5, S, D}, {true, 5, D, D}, {true, 5, D, nullptr}},
        {9, 3, {true, 5, D, D}, {true, 0, S, S}, {true, 5, D, nullptr}},
        {17, 3, {true, 5, D, D}, {true, 5, D, D}, {true, 0, S, nullptr}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        CFountainEmitterItem item;
        DrawList list;
        EXPECT_EQ(item.RegisterDrawables(list, o, c.flags), c.count);
        EXPECT_EQ(list.Count(), static_cast<size_t>(c.count));
        for (const auto& [want, drawable] : {std::pair{c.arrow, static_cast<const CGizmoDrawable*>(&item.ArrowDrawable())},
                                             std::pair{c.cones, static_cast<const CGizmoDrawable*>(&item.ConesDrawable())},
                                             std::pair{c.sphere, static_cast<const CGizmoDrawable*>(&item.SphereDrawable())}}) {
            const DrawnEntry got = Entry(list, *drawable);
            EXPECT_EQ(got.present, want.present);
            if (!want.present) continue;
            EXPECT_EQ(got.priority, want.priority);
            EXPECT_EQ(got.first, want.first);
            EXPECT_EQ(got.second, want.second);
        }
    }
}

TEST(EmitterGizmos, DrawWithTheirPensRestoreTheOldOneAndShowNoConeForZeroSpreads)
{
    CPreviewRenderer renderer;
    ASSERT_TRUE(renderer.CreateOffscreen({0, 0, 120, 120}));
    renderer.SetCurrentView(nullptr);
    CDeviceContext& dc = renderer.OffscreenContext();
    const Colour grey = CPreviewRenderer::kDefaultBackground;
    const CPen old(MakeRGB(1, 2, 3), 0);
    auto inked = [&](Colour colour) {
        int n = 0;
        const CImage& image = renderer.Offscreen();
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) n += image.GetPixel(x, y) == colour ? 1 : 0;
        return n;
    };

    CViewOptions o;
    CFountainEmitterItem item;
    item.Position() = {0, 1, 0};
    item.Apply(0.0);
    DrawList list;
    item.RegisterDrawables(list, o, kDrawActive | kDrawSpreadTarget);
    CDrawable* cones = const_cast<CSpreadConesDrawable*>(&item.ConesDrawable());
    CDrawable* sphere = const_cast<CSphereDrawable*>(&item.SphereDrawable());
    CDrawable* arrow = const_cast<CArrowCrossDrawable*>(&item.ArrowDrawable());

    item.Parameters().maxSpread = 0.0;
    renderer.Offscreen().Fill(grey);
    dc.SelectPen(old);
    cones->Draw(dc, renderer);
    EXPECT_EQ(inked(grey), 121 * 121);
    EXPECT_EQ(dc.Pen(), old);

    item.Parameters().maxSpread = 1.0;
    cones->Draw(dc, renderer);
    EXPECT_GT(inked(o.specialPen.colour), 0);
    EXPECT_EQ(dc.Pen(), old);

    for (CDrawable* d : {sphere, arrow}) {
        renderer.Offscreen().Fill(grey);
        d->Draw(dc, renderer);
        EXPECT_GT(inked(o.dynamicPen.colour), 0);
        EXPECT_EQ(dc.Pen(), old);
    }
}

// --- Page --------------------------------------------------------------------------------------

namespace {

class FountainPageTest : public testing::Test {
protected:
    void SetUp() override
    {
        page.SetWorld(&world);
        page.SetNotificationSink(&sink);
    }
    void TearDown() override { page.RemoveAllInstances(); }

    CFountainEmitterItem* Create(std::string name)
    {
        return static_cast<CFountainEmitterItem*>(page.CreateInstance(name));
    }

    CSimulationWorld world;
    RecordingSink sink;
    CFountainPage page;
};

}  // namespace

TEST_F(FountainPageTest, CreationListsTheViewTheRegistryEntryAndTheEmitterAndRemovalUndoesIt)
{
    EXPECT_EQ(page.GetTypeName(), "Fountain Emitter");
    EXPECT_EQ(page.TemplateId(), 132);
    CFountainEmitterItem* a = Create("Fountain");
    CFountainEmitterItem* b = Create("Fountain");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(CameraSourceList().FindByName("Fountain (  2)")->object, b->ViewSource());
    EXPECT_EQ(InstanceRegistry().FindByName("Fountain Emitter: Fountain")->object, a);
    auto* entry = world.Find(b->Emitter());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->priority, 100);

    page.SetActiveInstance("Fountain (  2)");
    page.Commit("Spray", CFountainPage::CommitCause::kOther);
    EXPECT_EQ(CameraSourceList().FindByObject(b->ViewSource())->name, "Spray");
    EXPECT_EQ(InstanceRegistry().FindByObject(b)->name, "Fountain Emitter: Spray");
    EXPECT_EQ(sink.sent, (std::vector<int>{NM_NAMES_CHANGED, NM_VIEW_SOURCES_CHANGED}));

    CParticleGroup group;
    page.ToggleConnection(group, true);
    EXPECT_TRUE(b->Emitter().Affects(group.Particles()));
    EXPECT_TRUE(page.RemoveInstance("Spray"));
    EXPECT_FALSE(group.IsConnected(*b));
    EXPECT_EQ(CameraSourceList().FindByName("Spray"), nullptr);
    EXPECT_EQ(InstanceRegistry().FindByName("Fountain Emitter: Spray"), nullptr);
    EXPECT_EQ(world.Actors().Count(), 2u);  // the integrator and the other fountain
}

TEST_F(FountainPageTest, CommitKeepsFieldRangesAppliesAndNotifies)
{
    CFountainEmitterItem* f = Create("Fountain");
    page.SetActiveInstance("Fountain");
    world.SetTimeWithoutReset(2.0);
    f->Parameters().birthRate = -4;
    f->Parameters().minSpread = 3.0;
    f->Parameters().maxSpread = 9.0;
    f->Size() = {-1, 2, 0};
    f->Position() = {0, 0, 7};
    page.Commit("Fountain", CFountainPage::CommitCause::kPlacement);
    EXPECT_EQ(f->Parameters().birthRate, 0.0);
    EXPECT_EQ(f->Parameters().minSpread, 3.0);
    EXPECT_EQ(f->Parameters().maxSpread, 2 * kPi);
    EXPECT_EQ(f->Size(), Vector3D(0, 2, 0));
    EXPECT_EQ(f->Emitter().Time(), 2.0);
    EXPECT_EQ(f->Emitter().WorldPosition(), Vector3D(0, 0, 7));
    f->Parameters().minSpread = 5.0;
    f->Parameters().maxSpread = 1.0;
    page.Commit("Fountain", CFountainPage::CommitCause::kShape);
    EXPECT_EQ(f->Parameters().minSpread, 1.0);
    EXPECT_EQ(f->Parameters().maxSpread, 1.0);
    page.Commit("Fountain", CFountainPage::CommitCause::kOther);
    EXPECT_EQ(sink.sent, (std::vector<int>{NM_ITEM_CHANGED, NM_REFRESH_PREVIEW}));
}

TEST_F(FountainPageTest, BindingAnInstanceSetsTheStepsOfTheMouseTargets)
{
    EXPECT_EQ(page.MouseTarget(), kTargetMove);  // the default
    world.SetGridSpacing(2.0);
    Create("Fountain");
    page.SetActiveInstance("Fountain");
    ASSERT_EQ(page.Manipulators().Count(), 6u);
    const struct {
        const char* target;
        double step;
    } cases[] = {{kTargetMove, 0.02},           {kTargetSize, 0.02},
                 {kTargetStretch, 0.02},        {kTargetRotate, 0.0017453292519944445},
                 {kTargetSpread, 0.0017453292519944445}, {kTargetBirthRate, 1.0}};
    for (const auto& c : cases) EXPECT_EQ(page.Manipulators().FindByName(c.target)->object->step, c.step) << c.target;
}

TEST_F(FountainPageTest, DragsGoThroughTheBoxesAndTheirRanges)
{
    CFountainEmitterItem* f = Create("Fountain");
    page.SetActiveInstance("Fountain");
    page.SetManipulator(kTargetMove);
    page.DragActive(0, 10, 2);  // right button: y += step dy
    EXPECT_NEAR(f->Emitter().WorldPosition().y, 0.1, 1e-12);

    page.SetManipulator(kTargetSpread);
    page.DragActive(1000, 0, 1);  // the minimum stops at the maximum
    EXPECT_EQ(f->Parameters().minSpread, kPi / 4);
    page.DragActive(5000, 0, 2);  // the maximum stops at a full turn
    EXPECT_EQ(f->Parameters().maxSpread, 2 * kPi);
    page.DragActive(-9000, 0, 2);  // and at the minimum
    EXPECT_EQ(f->Parameters().maxSpread, kPi / 4);

    page.SetManipulator(kTargetBirthRate);
    page.DragActive(-500, 0, 1);
    EXPECT_EQ(f->Parameters().birthRate, 0.0);
    page.SetManipulator(kTargetStretch);
    page.DragActive(-300, 0, 1);
    EXPECT_EQ(f->Size().x, 0.0);

    // Removing the active fountain detaches the boxes before it is destroyed.
    EXPECT_TRUE(page.RemoveInstance("Fountain"));
    EXPECT_FALSE(page.PositionBox(0).IsAttached());
    page.DragActive(10, 10, 1);
}

TEST_F(FountainPageTest, DrawsTheActiveFountainByItsTargetAndTheOthersOnlyWhenAllAreShown)
{
    CFountainEmitterItem* a = Create("A");
    CFountainEmitterItem* b = Create("B");
    page.SetActiveInstance("A");
    CViewOptions options;
    const struct {
        const char* target;  // null: no mouse target
        bool currentPage;
        bool viewAll;
        const CViewSpec* view;
        int count;
        int arrowPriorityA;  // -1: not drawn
        bool bDrawn;
    } cases[] = {
        {kTargetMove, true, true, nullptr, 4, 0, true},
        {nullptr, true, false, nullptr, 3, 5, false},
        {kTargetBirthRate, true, false, nullptr, 3, 5, false},
        {kTargetStretch, true, false, nullptr, 3, 5, false},
        {kTargetRotate, false, true, nullptr, 2, 10, true},
        {kTargetRotate, false, false, nullptr, 0, -1, false},
        {kTargetMove, true, true, a->ViewSource(), 1, -1, true},
        {kTargetMove, true, true, b->ViewSource(), 3, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.target ? c.target : "none") << c.currentPage << c.viewAll);
        page.SetManipulator(c.target ? c.target : "");
        options.viewAllFountains = c.viewAll ? 1 : 0;
        DrawList list;
        DrawContext context{list, options, c.currentPage, c.view};
        EXPECT_EQ(page.RegisterAllDrawables(context), c.count);
        auto* arrowA = list.FindByObject(&a->ArrowDrawable());
        EXPECT_EQ(arrowA ? arrowA->priority : -1, c.arrowPriorityA);
        EXPECT_EQ(list.FindByObject(&b->ArrowDrawable()) != nullptr, c.bDrawn);
        if (c.bDrawn) {
            EXPECT_EQ(b->ArrowDrawable().FirstPen(), &options.normalPen);
        }
    }
    page.SetManipulator(kTargetStretch);
    DrawList list;
    page.RegisterAllDrawables({list, options, true, nullptr});
    EXPECT_EQ(list.FindByObject(&a->SphereDrawable())->priority, 0);
    EXPECT_EQ(a->SphereDrawable().FirstPen(), &options.specialPen);
    EXPECT_EQ(list.Last()->object, &a->SphereDrawable());  // drawn last, over the others
}

TEST(FountainPage, TargetsMapToDrawFlags)
{
    EXPECT_EQ(CFountainPage::DrawFlagsForTarget(""), 1u);
    EXPECT_EQ(CFountainPage::DrawFlagsForTarget(kTargetMove), 3u);
    EXPECT_EQ(CFountainPage::DrawFlagsForTarget(kTargetRotate), 5u);
    EXPECT_EQ(CFountainPage::DrawFlagsForTarget(kTargetSpread), 9u);
    EXPECT_EQ(CFountainPage::DrawFlagsForTarget(kTargetSize), 17u);
    EXPECT_EQ(CFountainPage::DrawFlagsForTarget(kTargetStretch), 17u);
    EXPECT_EQ(CFountainPage::DrawFlagsForTarget(kTargetBirthRate), 1u);
}
