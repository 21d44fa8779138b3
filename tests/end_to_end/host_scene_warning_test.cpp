// A host scene with something the reader cannot follow exactly still bakes, and the tool says
// what and where on standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

TEST(HostSceneWarning, TheBakeGoesOnAndTellsFileAndLine)
{
    const std::filesystem::path root = nimbrel::test::NewTempFolder("nimbrel-scene-warning");
    const std::filesystem::path scene = root / "odd.lws";
    std::ofstream(scene) << "LWSC\n3\nFramesPerSecond 30\nAddNullObject Rig\nObjectMotion\nNumChannels 1\nChannel 0\n"
                            "{ Envelope\n 2\n Key 0 0 0 0 0 0 0 0 0\n Key 1 1 8 0 0 0 0 0 0\n Behaviors 1 1\n}\n";
    const nimbrel::test::ChildRun run = nimbrel::test::RunChild(
        {NIMBREL_TOOL, "bake", "--stop", "2", "--quiet", "--out", (root / "out").string(), "--settings",
         (root / "settings").string(), "--host-scene", scene.string()},
        {});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("nimbrel: warning: " + scene.string() + ":11: span type 8 in channel 0 of the ObjectMotion of 'Rig'"),
              std::string::npos)
        << run.out;
    std::filesystem::remove_all(root);
}

}  // namespace
