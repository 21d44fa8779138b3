// Going back and forth in time: every frame reached from snapshots holds, bit for bit, what a
// straight run from the start holds there, at any thread count and memory bound; an edited
// value drops the snapshots after the frame; recording keeps time going forward only.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "particles/particle_set.h"
#include "particles/unit_random.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/scripted_prompts.h"
#include "project/directories.h"
#include "project/notifications.h"
#include "shell/main_dialog.h"
#include "support/temp_folder.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

// Everything the simulation holds at a frame, field by field (no padding bytes): the time, the
// random source, every record of every set and every listed actor's carried state.
struct WorldState {
    double time = 0.0;
    uint32_t seed = 0;
    std::string records;
    bool operator==(const WorldState&) const = default;
};

template <typename T>
void Append(std::string& out, const T& v)
{
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

WorldState StateOf(CSimulationWorld& world)
{
    WorldState s{world.Time(), UnitRandomSeed(), {}};
    for (const CParticleSet* set : world.Sets())
        for (uint32_t i = 0; i < set->Capacity(); ++i) {
            const Particle& p = set->Records()[i];
            // An unborn record keeps the position it had before a reset as its previous one,
            // which its birth overwrites: that is history, not state.
            const Vector3D none{};
            const Vector3D* previous = p.IsUnborn() ? &none : &p.previousPosition;
            for (const Vector3D* v : {&p.position, &p.velocity, &p.acceleration, previous}) {
                Append(s.records, v->x);
                Append(s.records, v->y);
                Append(s.records, v->z);
            }
            Append(s.records, p.birthTime);
            Append(s.records, p.deathTime);
            Append(s.records, p.collisionTime);
            Append(s.records, p.colour);
            Append(s.records, p.collisionColour);
            Append(s.records, p.size);
            Append(s.records, p.link);
            Append(s.records, p.list);
        }
    for (auto& entry : world.Actors()) {
        const ActorState a = entry.object->SaveState();
        Append(s.records, a.time);
        for (double v : a.values) Append(s.records, v);
    }
    return s;
}

class TimelineTest : public ::testing::Test {
protected:
    TimelineTest()
    {
        editor.ProjectOptions().outputDirectory = folder.string() + "/";
        editor.SetUp();
        editor.KeepSnapshots(true);
        EXPECT_EQ(editor.LoadProject(NIMBREL_SOURCE_DIR "/examples/sparks_and_mist.prj"), LoadResult::kLoaded);
        editor.Transport().SetStopFrame(48);
        editor.ProjectOptions().outputDirectory = folder.string() + "/";
        editor.World().SetThreadCount(1);
        // The straight runs from the start, frame by frame.
        editor.ClickReset();
        straight.push_back(StateOf(editor.World()));
        for (int f = 1; f <= 48; ++f) {
            editor.Transport().StepFrame();
            straight.push_back(StateOf(editor.World()));
        }
        editor.Transport().Snapshots().Clear();
    }
    ~TimelineTest() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    CTransport& T() { return editor.Transport(); }
    void ExpectStraightAt(int32_t frame)
    {
        ASSERT_EQ(T().CurrentFrame(), frame);
        const WorldState now = StateOf(editor.World());
        const WorldState& then = straight[static_cast<size_t>(frame)];
        size_t at = 0;
        while (at < now.records.size() && at < then.records.size() && now.records[at] == then.records[at]) ++at;
        EXPECT_TRUE(now == then) << "frame " << frame << " time " << now.time - then.time << " seed " << now.seed << "/"
                                 << then.seed << " first differing byte " << at << " of " << now.records.size();
    }

    fs::path folder = test::NewTempFolder("timeline");
    SettingsStore store{folder / "settings"};
    Directories directories{store};
    ScriptedPrompts prompts;
    CMainDialog editor{directories, &prompts};
    std::vector<WorldState> straight;
};

TEST_F(TimelineTest, EveryFrameReachedBackAndForthIsTheStraightRun)
{
    struct Case {
        const char* what;
        size_t budget;
        unsigned threads;
    };
    size_t one = 0;
    for (const CParticleSet* set : editor.World().Sets()) one += set->Capacity() * sizeof(Particle);
    const Case cases[] = {
        {"the default bound", CSnapshotStore::kDefaultBudget, 1},
        {"three threads", CSnapshotStore::kDefaultBudget, 3},
        {"room for two snapshots: the oldest go", 2 * one, 2},
        {"no room at all: from the start each time", one - 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        T().Snapshots().Clear();
        T().Snapshots().SetBudget(c.budget);
        editor.World().SetThreadCount(c.threads);
        ASSERT_TRUE(editor.GoToFrame(0));
        ASSERT_TRUE(editor.GoToFrame(41));  // snapshots taken on the way
        ExpectStraightAt(41);
        EXPECT_LE(T().Snapshots().Bytes(), c.budget);
        for (int32_t frame : {40, 13, 0, 47, 46, 12, 48, 25}) {
            ASSERT_TRUE(editor.GoToFrame(frame));
            ExpectStraightAt(frame);
        }
        // Step back from a frame, and the frames held at the ends.
        ASSERT_TRUE(editor.ClickStepBack());
        ExpectStraightAt(24);
        ASSERT_TRUE(editor.GoToFrame(-5));
        ExpectStraightAt(0);
        EXPECT_FALSE(editor.ClickStepBack());
        ASSERT_TRUE(editor.GoToFrame(500));
        ExpectStraightAt(48);
        // Playing on from a restored frame goes on as the straight run did.
        ASSERT_TRUE(editor.GoToFrame(20));
        for (int i = 0; i < 9; ++i) editor.ClickStep();
        ExpectStraightAt(29);
    }
    EXPECT_EQ(T().Snapshots().Count(), 0u);  // the last bound held none
}

TEST_F(TimelineTest, AnEditDropsTheSnapshotsAfterTheFrameAndRecordingGoesForwardOnly)
{
    ASSERT_TRUE(editor.GoToFrame(40));
    ASSERT_FALSE(T().Snapshots().Frames().empty());
    ASSERT_TRUE(editor.GoToFrame(22));
    editor.SendNotification(NM_ITEM_CHANGED, nullptr);
    for (int32_t frame : T().Snapshots().Frames()) EXPECT_LE(frame, 22);
    EXPECT_FALSE(T().Snapshots().Frames().empty());

    // While recording no frame is gone to, and no snapshot is taken.
    T().Snapshots().Clear();
    editor.ClickReset();
    editor.ClickRecord();
    ASSERT_TRUE(T().RecordPushed());
    EXPECT_FALSE(T().CanGoToFrame());
    EXPECT_FALSE(editor.GoToFrame(10));
    EXPECT_FALSE(editor.ClickStepBack());
    for (int i = 0; i < 10; ++i) editor.ClickStep();
    EXPECT_EQ(T().CurrentFrame(), 10);
    EXPECT_EQ(T().Snapshots().Count(), 0u);
    editor.ClickRecord();
    EXPECT_TRUE(editor.GoToFrame(3));
}

}  // namespace

namespace {

TEST(TimelineSetting, TheSnapshotsMemoryBoundIsAPerUserSetting)
{
    const fs::path folder = test::NewTempFolder("timeline-setting");
    const struct {
        const char* stored;
        size_t budget;
    } cases[] = {
        {"64", size_t{64} << 20},      {"1", size_t{1} << 20},          {"", CSnapshotStore::kDefaultBudget},
        {"0", CSnapshotStore::kDefaultBudget}, {"-5", CSnapshotStore::kDefaultBudget},
        {"12 MiB", CSnapshotStore::kDefaultBudget}, {"99999999999999", CSnapshotStore::kDefaultBudget},
    };
    for (const auto& c : cases) {
        SettingsStore store(folder / "settings");
        store.Set(CMainDialog::kSnapshotMemorySetting, c.stored);
        Directories directories(store);
        CMainDialog editor(directories);
        EXPECT_EQ(editor.Transport().Snapshots().Budget(), 0u) << "none without the window";
        editor.KeepSnapshots(true);
        EXPECT_EQ(editor.Transport().Snapshots().Budget(), c.budget) << "'" << c.stored << "'";
    }
    fs::remove_all(folder);
}

}  // namespace
