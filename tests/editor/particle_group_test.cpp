// Particle groups and their page: naming, keys, applying a new count, committing the page's
// fields, registration with the world and removal with every connection.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "editor/controller_item.h"
#include "editor/particle_group_item.h"
#include "editor/particle_group_page.h"
#include "project/block_stream.h"
#include "project/program_lists.h"
#include "project/view_options.h"
#include "simulation/simulation_world.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::RecordingSink;

namespace {

class CountingRecorder : public CGroupRecorder {
public:
    explicit CountingRecorder(int& finishes) : finishes_(finishes) {}
    void Finish() override { ++finishes_; }

private:
    int& finishes_;
};

// Reads every record of its sets, so a set left behind after its group is gone shows up
// under the sanitizer.
class TouchingActor : public CPlainActor {
public:
    void ApplyToSet(CParticleSet& set) override
    {
        for (uint32_t i = 0; i < set.Capacity(); ++i) touched += set.Records()[i].IsAlive() ? 1 : 0;
    }
    long touched = 0;
};

class TestController : public CControllerItem {
public:
    std::vector<CSimulationActor*> Actors() override { return {&actor}; }
    TouchingActor actor;
};

class TestControllerPage : public CItemPage {
public:
    TestControllerPage() : CItemPage(125) {}
    std::string GetTypeName() const override { return "Gravity"; }

protected:
    std::unique_ptr<CProjectItem> ConstructItem() override { return std::make_unique<TestController>(); }
    bool UsesInstanceRegistry() const override { return true; }
};

class GroupPageTest : public ::testing::Test {
protected:
    GroupPageTest()
    {
        page.SetWorld(&world);
        page.SetNotificationSink(&sink);
        controllers.SetWorld(&world);
    }
    ~GroupPageTest() override
    {
        controllers.RemoveAllInstances();
        page.RemoveAllInstances();
    }

    CParticleGroup* Create(std::string name = "Particle Group")
    {
        CProjectItem* item = page.CreateInstance(name);
        return item ? item->AsParticleGroup() : nullptr;
    }

    CSimulationWorld world;
    RecordingSink sink;
    CParticleGroupPage page;
    TestControllerPage controllers;
};

std::string Written(CParticleGroup& group)
{
    std::ostringstream out;
    BlockStream writer(out);
    group.Write(writer);
    return out.str();
}

void MakeAllDead(CParticleSet& set)
{
    for (uint32_t i = 0; i < set.Capacity(); ++i) {
        set.Records()[i].birthTime = kTimeNotSet;
        set.Records()[i].deathTime = 0.5f;
    }
    set.RebuildLists();
}

}  // namespace

TEST_F(GroupPageTest, NamesTakePlainNumberSuffixesAndRenamingKeepsOwnName)
{
    CParticleGroup* a = Create();
    CParticleGroup* b = Create();
    CParticleGroup* c = Create();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->Name(), "Particle Group");
    EXPECT_EQ(b->Name(), "Particle Group2");
    EXPECT_EQ(c->Name(), "Particle Group3");
    EXPECT_EQ(page.InstanceNameOf(*c), "Particle Group3");
    ASSERT_EQ(ParticleGroupList().Count(), 3u);
    EXPECT_EQ(ParticleGroupList().FindByName("Particle Group3")->object, c);

    page.RenameInstance(*c, "Particle Group");
    EXPECT_EQ(c->Name(), "Particle Group3");
    EXPECT_EQ(page.InstanceNameOf(*c), "Particle Group3");

    page.RenameInstance(*c, "Sparks");
    EXPECT_EQ(c->Name(), "Sparks");
    EXPECT_EQ(page.InstanceNameOf(*c), "Sparks");
    EXPECT_EQ(ParticleGroupList().FindByObject(c)->name, "Sparks");
    page.RenameInstance(*c, "Sparks");  // unchanged: no notification
    EXPECT_EQ(sink.sent, (std::vector<int>{NM_NAMES_CHANGED, NM_NAMES_CHANGED}));

    // The freed name is the first free one again; removal takes the group off the list.
    EXPECT_EQ(Create()->Name(), "Particle Group3");
    EXPECT_TRUE(page.RemoveInstance("Sparks"));
    EXPECT_EQ(ParticleGroupList().FindByName("Sparks"), nullptr);
    EXPECT_EQ(ParticleGroupList().Count(), 3u);
}

TEST(ParticleGroup, NewGroupWritesItsKeysInOrder)
{
    CParticleGroup group;
    EXPECT_EQ(group.Particles().Capacity(), 1000u);
    EXPECT_EQ(group.Particles().UnbornList().count, 1000u);
    EXPECT_EQ(Written(group),
              "Recycle 1\r\nNumParticles 1000\r\nNBMPosition 1\r\nNBMColor 1\r\nNBMFlag 1\r\n"
              "NBMLink 0\r\nNBMSize 0\r\nParticleObject \r\n{\r\n\tAttachPlugin 1\r\n\tType 0\r\n}\r\n");
}

TEST(ParticleGroup, ReadsKeysInAnyOrderAndRoundTrips)
{
    std::istringstream in(
        "{\r\n"
        "NBMSize 1\r\n"
        "Unknown 7\r\n"
        "ParticleObject\r\n{\r\nType 1\r\nSubObjectFile \"Objects/a.lwo\"\r\nMore\r\n{\r\n}\r\n}\r\n"
        "NBMPosition 0\r\n"
        "NumParticles 250\r\n"
        "NBMLink 1\r\n"
        "NumParticles -4\r\n"
        "Recycle 0\r\n"
        "}\r\n"
        "AfterTheGroup 1\r\n");
    BlockStream reader(in);
    reader.OpenBlock();
    CParticleGroup group;
    group.SetContentDirectorySource([] { return std::string("C:\\Content"); });
    EXPECT_EQ(group.Read(reader), BS_END_OF_BLOCK);
    std::string key, value;
    reader.ReadPair(key, value);
    EXPECT_EQ(key, "AfterTheGroup");

    // The count is applied at once, before any Apply; a negative one is no count.
    EXPECT_EQ(group.RequestedCount(), 250u);
    EXPECT_EQ(group.Particles().Capacity(), 250u);
    EXPECT_EQ(group.Particles().UnbornList().count, 250u);
    EXPECT_FALSE(group.Particles().Recycle());
    EXPECT_EQ(group.Particles().Channels(), kChannelFlags | kChannelColour | kChannelLinks | kChannelSize);
    EXPECT_EQ(group.ObjectSettings().type, CParticleObjectSettings::kStrands);
    EXPECT_EQ(group.ObjectSettings().subObjectFiles, (std::vector<std::string>{"C:\\Content\\Objects\\a.lwo"}));

    const std::string text = Written(group);
    std::istringstream again("{\r\n" + text + "}\r\n");
    BlockStream reader2(again);
    reader2.OpenBlock();
    CParticleGroup copy;
    copy.SetContentDirectorySource([] { return std::string("C:\\Content"); });
    EXPECT_EQ(copy.Read(reader2), BS_END_OF_BLOCK);
    EXPECT_EQ(Written(copy), text);
    EXPECT_NE(text.find("\tSubObjectFile \"Objects\\a.lwo\"\r\n"), std::string::npos) << text;
}

TEST(ParticleGroup, ApplyReallocatesOnlyOnAChangedCount)
{
    struct Case {
        uint32_t requested;
        bool reallocated;
    };
    for (const Case c : {Case{1000, false}, Case{10, true}}) {
        SCOPED_TRACE(c.requested);
        CParticleGroup group, other;
        int finishes = 0, otherFinishes = 0;
        group.AttachRecorder(std::make_unique<CountingRecorder>(finishes));
        other.AttachRecorder(std::make_unique<CountingRecorder>(otherFinishes));
        group.Particles().Records()[3].birthTime = 0.25f;
        group.Particles().RebuildLists();

        group.SetRequestedCount(c.requested);
        group.Apply(2.0);
        other.Apply(2.0);
        EXPECT_EQ(group.Particles().Capacity(), c.requested);
        EXPECT_EQ(group.Particles().AliveList().count, c.reallocated ? 0u : 1u);
        EXPECT_EQ(group.Particles().UnbornList().count, c.requested - (c.reallocated ? 0u : 1u));
        EXPECT_EQ(group.IsRecording(), !c.reallocated);
        EXPECT_EQ(finishes, c.reallocated ? 1 : 0);
        EXPECT_TRUE(other.IsRecording());
        EXPECT_EQ(otherFinishes, 0);
    }
    int finishes = 0;
    {
        CParticleGroup group;
        group.AttachRecorder(std::make_unique<CountingRecorder>(finishes));
    }
    EXPECT_EQ(finishes, 1);  // the group's end finishes its motion file
}

TEST_F(GroupPageTest, CommitStoresFieldsAndRefusesCountsBelowOne)
{
    CParticleGroup* group = Create();
    page.SetActiveInstance(group->Name());
    ParticleGroupFields f = page.Fields();
    EXPECT_EQ(f.totalParticles, "1000");
    EXPECT_TRUE(f.nameAndCountEnabled);

    for (const char* bad : {"0", "-3", "", "ten", "4294967296", "12 5"}) {
        SCOPED_TRACE(bad);
        f.totalParticles = bad;
        EXPECT_EQ(page.CommitCountField(f), CParticleGroupPage::CommitResult::kCountOutOfRange);
        EXPECT_EQ(group->RequestedCount(), 1000u);
    }
    EXPECT_TRUE(sink.sent.empty());

    f.totalParticles = " 10 ";
    f.recycle = false;
    f.channels = 0;  // the channel boxes are display only
    EXPECT_EQ(page.CommitCountField(f), CParticleGroupPage::CommitResult::kCommitted);
    EXPECT_EQ(sink.sent, (std::vector<int>{NM_RESET_SIMULATION}));
    EXPECT_EQ(group->Particles().Capacity(), 10u);
    EXPECT_FALSE(group->Particles().Recycle());
    EXPECT_EQ(group->Particles().Channels(), kDefaultChannels);
    EXPECT_EQ(page.Fields().totalParticles, "10");

    int finishes = 0;
    group->AttachRecorder(std::make_unique<CountingRecorder>(finishes));
    EXPECT_FALSE(page.Fields().nameAndCountEnabled);
    group->CloseRecorder();

    group->ObjectSettings().type = CParticleObjectSettings::kStrands;
    page.ParticleObjectPropertiesClosed(false);
    EXPECT_FALSE(group->Particles().Channels() & kChannelLinks);
    page.ParticleObjectPropertiesClosed(true);
    EXPECT_TRUE(group->Particles().Channels() & kChannelLinks);
    group->ObjectSettings().type = CParticleObjectSettings::kPoints;
    page.ParticleObjectPropertiesClosed(true);
    EXPECT_TRUE(group->Particles().Channels() & kChannelLinks);

    page.SetActiveInstance("");
    EXPECT_EQ(page.Commit(f), CParticleGroupPage::CommitResult::kNoGroup);
}

TEST_F(GroupPageTest, CapacityTenRecyclesOnlyWhenAsked)
{
    for (bool recycle : {false, true}) {
        SCOPED_TRACE(recycle);
        CParticleGroup* group = Create();
        page.SetActiveInstance(group->Name());
        ParticleGroupFields f = page.Fields();
        f.totalParticles = "10";
        f.recycle = recycle;
        ASSERT_EQ(page.Commit(f), CParticleGroupPage::CommitResult::kCommitted);
        MakeAllDead(group->Particles());
        world.Advance(1.0 / 30.0);
        EXPECT_EQ(group->Particles().DeadList().count, recycle ? 0u : 10u);
        EXPECT_EQ(group->Particles().UnbornList().count, recycle ? 10u : 0u);
        page.RemoveInstance(group->Name());
    }
}

TEST_F(GroupPageTest, RemovingAGroupLeavesNothingReferringToIt)
{
    CParticleGroup* group = Create();
    CParticleGroup* kept = Create();
    CParticleSet* set = &group->Particles();
    ASSERT_EQ(world.Sets().size(), 2u);
    EXPECT_TRUE(world.Integrator().Affects(*set));
    EXPECT_TRUE(world.RecyclingActor().Affects(*set));

    // One controller connected both ways, one only from its own side.
    std::string n1 = "Gravity", n2 = "Gravity";
    auto* both = static_cast<TestController*>(controllers.CreateInstance(n1));
    auto* oneSided = static_cast<TestController*>(controllers.CreateInstance(n2));
    controllers.SetActiveInstance(n1);
    controllers.ToggleConnection(*group, true);
    controllers.ToggleConnection(*kept, true);
    oneSided->Connect(*group, true);
    ASSERT_TRUE(both->actor.Affects(*set));
    ASSERT_TRUE(oneSided->actor.Affects(*set));

    page.SetActiveInstance(group->Name());
    const auto entries = page.FillConnectionList();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "Gravity: Gravity");
    EXPECT_TRUE(entries[0].selected);
    EXPECT_FALSE(entries[1].selected);

    ASSERT_TRUE(page.RemoveInstance("Particle Group"));
    for (TestController* c : {both, oneSided}) {
        EXPECT_FALSE(c->IsConnected(*group));
        EXPECT_FALSE(c->actor.Affects(*set));
    }
    EXPECT_TRUE(both->IsConnected(*kept));
    EXPECT_EQ(world.Sets(), (std::vector<CParticleSet*>{&kept->Particles()}));
    EXPECT_FALSE(world.Integrator().Affects(*set));
    EXPECT_FALSE(world.RecyclingActor().Affects(*set));
    EXPECT_EQ(ParticleGroupList().FindByObject(group), nullptr);
    EXPECT_EQ(page.ActiveInstance(), nullptr);

    // The world runs on with the group gone (the sanitizer build sees any stale set).
    kept->Particles().Records()[0].birthTime = 0.0f;
    kept->Particles().RebuildLists();
    world.Advance(1.0 / 30.0);
    EXPECT_EQ(both->actor.touched, 1);
}

TEST(ParticleGroup, RegisterDrawablesInsertsTheDrawerBehindOtherItemsWithTheTailsSwitch)
{
    CParticleGroup group;
    DrawList list;
    CViewOptions options;
    for (uint32_t tails : {0u, 1u}) {
        options.viewParticleTails = tails;
        EXPECT_EQ(group.RegisterDrawables(list, options, kDrawActive), 1);
        EXPECT_EQ(group.Drawer().Tails(), tails != 0);
    }
    ASSERT_EQ(list.Count(), 1u);  // registering again replaces the entry
    EXPECT_EQ(list.First()->object, &group.Drawer());
    EXPECT_EQ(list.First()->priority, -5);
    EXPECT_EQ(group.Drawer().Set(), &group.Particles());
}
