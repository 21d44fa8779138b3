// A fountain riding a null of the animator's scene: the scene file read into the stand-in host,
// the editor run through the module's activation as the tool runs it, the emitter linked to
// the null, a recorded bake; the motion file shows particles born along the null's path.
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/main_dialog.h"
#include "shell/module.h"
#include "editor/fountain_emitter_item.h"
#include "platform/layout/scene_reader.h"
#include "platform/layout/stand_in_host.h"
#include "platform/ui/fixed_prompts.h"
#include "platform/ui/ui_types.h"
#include "project/layout_items.h"
#include "simulation/positioned_actor.h"
#include "support/bytes.h"

namespace fs = std::filesystem;
using namespace nimbrel;
using test::ReadAll;
using test::U32At;

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Frame {
    std::vector<float> position;  // x, y, z per particle
    std::vector<uint8_t> born;
};

// Every recorded frame's positions and birth flags.
std::vector<Frame> ReadMotionFile(const fs::path& path)
{
    const std::string b = ReadAll(path);
    std::vector<Frame> frames;
    if (b.size() < 26) return frames;
    const uint32_t count = U32At(b, 20);
    for (size_t at = 26; at + 12 <= b.size();) {
        const size_t end = at + 8 + U32At(b, at + 4);
        Frame f;
        for (size_t sub = at + 12; sub + 8 <= end;) {
            const std::string id = b.substr(sub, 4);
            const uint32_t size = U32At(b, sub + 4);
            if (id == "POSN")
                for (uint32_t i = 0; i < 3 * count; ++i) f.position.push_back(std::bit_cast<float>(U32At(b, sub + 8 + 4 * i)));
            if (id == "FLAG")
                for (uint32_t i = 0; i < count; ++i) f.born.push_back(static_cast<uint8_t>(b[sub + 8 + i]));
            sub += 8 + size + (size & 1);
        }
        frames.push_back(std::move(f));
        at = end;
    }
    return frames;
}

// Where the emitter, one unit ahead of the null in the null's own space, is at a frame:
// the null runs from (0 0 0) to (10 0 0) while its heading turns from 0 to 90 degrees over
// frames 0 to 10, then up to (10 10 0) by frame 20.
Vector3D EmitterAt(int frame)
{
    if (frame <= 10) {
        const double h = frame * 9.0 * kPi / 180.0;
        return {frame + std::sin(h), 0.0, std::cos(h)};
    }
    return {11.0, frame - 10.0, 0.0};
}

}  // namespace

TEST(RidingEmitterTest, ParticlesAreBornAlongTheParentsPath)
{
    const fs::path root = fs::temp_directory_path() / ("nimbrel-riding-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "out");
    const std::string data = std::string(NIMBREL_SOURCE_DIR) + "/tests/data/scenes/";

    SceneDescription scene;
    std::string error;
    ASSERT_TRUE(ReadSceneFile(data + "carrier.lws", scene, error)) << error;
    CStandInHost host;
    FillStandInHost(scene, host);
    host.SetFrameRate(*scene.framesPerSecond);
    host.SetContentDirectory(root.string());
    host.Install();

    FixedPrompts prompts(nullptr, kIdYes);
    {
        ModuleData module(root / "settings");
        module.prompts = &prompts;
        module.modalRun = [&](CMainDialog& editor) {
            editor.SetUp();
            EXPECT_EQ(editor.LoadProject(data + "carrier.prj"), LoadResult::kLoaded);
            // The fountain rides the scene's null through its "ParentLWItem" line.
            auto* rider = dynamic_cast<CFountainEmitterItem*>(
                editor.TypeTable().FindType("Fountain Emitter")->FindInstance("Rider"));
            EXPECT_NE(rider, nullptr);
            if (rider) {
                EXPECT_EQ(rider->Parent(), FindLayoutItem("Carrier", NB_ITEM_OBJECT));
            }
            editor.ProjectOptions().outputDirectory = (root / "out").string() + "/";
            editor.ClickReset();
            editor.ClickRecord();
            editor.PlayToStop();
            editor.ClickRecord();
            return editor.Close();
        };
        Activate(3, &CStandInHost::Global, nullptr, module);
    }
    SetHostFrameRate(30.0);

    // Frame F holds the particles born up to F / 10 s; the one born at F lies where the emitter
    // was then (no speed, no forces), in single precision.
    const std::vector<Frame> frames = ReadMotionFile(root / "out" / "Trail.nbm");
    ASSERT_EQ(frames.size(), 21u);
    for (int f : {1, 4, 7, 10, 13, 20}) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const Frame& now = frames[f];
        const Frame& before = frames[f - 1];
        ASSERT_EQ(now.born.size(), 50u);
        int newborn = 0;
        for (size_t i = 0; i < now.born.size(); ++i) {
            if (!now.born[i] || before.born[i]) continue;
            ++newborn;
            const Vector3D expected = EmitterAt(f);
            EXPECT_NEAR(now.position[3 * i], expected.x, 1e-5);
            EXPECT_NEAR(now.position[3 * i + 1], expected.y, 1e-5);
            EXPECT_NEAR(now.position[3 * i + 2], expected.z, 1e-5);
        }
        EXPECT_GE(newborn, 1);  // one a frame, give or take the rounding of the birth rate
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}
