// nimbrel export against nimbrel bake: for the same project, every frame of each group's USD
// layer holds exactly the born particles of the motion file, at their positions (z negated),
// with their sizes and colours; the layers are the same bytes at every thread count; wrong
// arguments are refused with nothing written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/usda_parser.h"

namespace fs = std::filesystem;
using namespace nimbrel::test;

namespace {

// One frame of a motion file, as the file holds it.
struct MotionFrame {
    std::vector<float> position;  // x, y, z per particle
    std::vector<uint8_t> flag;
    std::vector<uint32_t> colour;  // 0xAABBGGRR
    std::vector<float> size;       // empty when not recorded
};

float FloatAt(const std::string& b, size_t at)
{
    const uint32_t v = U32At(b, at);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}

std::vector<MotionFrame> ReadMotion(const fs::path& path)
{
    const std::string b = ReadAll(path);
    std::vector<MotionFrame> frames;
    if (b.size() < 26) return frames;
    const uint32_t n = U32At(b, 20);
    for (size_t at = 26; at + 12 <= b.size();) {
        const size_t end = at + 8 + U32At(b, at + 4);
        MotionFrame f;
        for (size_t sub = at + 12; sub + 8 <= end;) {
            const std::string id = b.substr(sub, 4);
            const uint32_t size = U32At(b, sub + 4);
            const size_t data = sub + 8;
            for (uint32_t i = 0; i < n; ++i) {
                if (id == "POSN")
                    for (int c = 0; c < 3; ++c) f.position.push_back(FloatAt(b, data + 12 * i + 4 * c));
                if (id == "FLAG") f.flag.push_back(static_cast<uint8_t>(b[data + i]));
                if (id == "COLR") f.colour.push_back(U32At(b, data + 4 * i));
                if (id == "PSIZ") f.size.push_back(FloatAt(b, data + 4 * i));
            }
            sub = data + size + (size & 1);
        }
        frames.push_back(std::move(f));
        at = end;
    }
    return frames;
}

float Linear(unsigned byte)
{
    const double c = byte / 255.0;
    return static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

class UsdExportTest : public ::testing::Test {
protected:
    UsdExportTest() : root(NewTempFolder("nimbrel-export")) {}
    ~UsdExportTest() override { fs::remove_all(root); }

    ChildRun Tool(std::vector<std::string> args)
    {
        args.insert(args.begin(), NIMBREL_TOOL);
        for (const char* a : {"--content", "--settings"}) {
            args.push_back(a);
            args.push_back(a == std::string("--content") ? root.string() : (root / "settings").string());
        }
        return RunChild(args, {});
    }
    static std::string Example() { return std::string(NIMBREL_SOURCE_DIR) + "/examples/sparks_and_mist.prj"; }

    fs::path root;
};

TEST_F(UsdExportTest, EveryFrameHoldsTheBakedParticles)
{
    const ChildRun baked = Tool({"bake", Example(), "--out", (root / "bake").string(), "--stop", "8", "--quiet"});
    ASSERT_EQ(baked.status, 0) << baked.out;
    const ChildRun exported = Tool({"export", Example(), "--out", (root / "usd").string(), "--stop", "8", "--threads", "1"});
    ASSERT_EQ(exported.status, 0) << exported.out;
    EXPECT_NE(exported.out.find("Exported frames 0 to 7 (8 frames) of 2 particle groups"), std::string::npos) << exported.out;

    for (const char* group : {"Sparks", "Mist"}) {
        SCOPED_TRACE(group);
        const std::vector<MotionFrame> motion = ReadMotion(root / "bake" / (std::string(group) + ".nbm"));
        ASSERT_EQ(motion.size(), 8u);
        UsdLayer layer;
        std::string error;
        ASSERT_TRUE(ParseUsda(ReadAll(root / "usd" / (std::string(group) + ".usda")), layer, error)) << error;
        EXPECT_EQ(layer.metadata.at("startTimeCode").Double(), 0.0);
        EXPECT_EQ(layer.metadata.at("endTimeCode").Double(), 7.0);
        EXPECT_EQ(layer.metadata.at("timeCodesPerSecond").Double(), 30.0);
        ASSERT_EQ(layer.prims.size(), 1u);
        const auto& attributes = layer.prims[0].attributes;
        size_t born = 0;
        for (size_t f = 0; f < motion.size(); ++f) {
            const MotionFrame& m = motion[f];
            const UsdValue& ids = attributes.at("ids").samples.at(f).second;
            const UsdValue& points = attributes.at("points").samples.at(f).second;
            const UsdValue& widths = attributes.at("widths").samples.at(f).second;
            const UsdValue& colours = attributes.at("primvars:displayColor").samples.at(f).second;
            EXPECT_EQ(attributes.at("ids").samples[f].first, double(f));
            std::vector<uint32_t> want;
            for (uint32_t i = 0; i < m.flag.size(); ++i)
                if (m.flag[i]) want.push_back(i);
            ASSERT_EQ(ids.items.size(), want.size()) << "frame " << f;
            ASSERT_EQ(points.items.size(), want.size());
            ASSERT_EQ(widths.items.size(), want.size());
            ASSERT_EQ(colours.items.size(), want.size());
            born += want.size();
            for (size_t k = 0; k < want.size(); ++k) {
                const uint32_t i = want[k];
                ASSERT_EQ(ids.items[k].text, std::to_string(i));
                const auto& p = points.items[k].items;
                EXPECT_EQ(p[0].Float(), m.position[3 * i]);
                EXPECT_EQ(p[1].Float(), m.position[3 * i + 1]);
                EXPECT_EQ(p[2].Float(), -m.position[3 * i + 2]);
                const float size = m.size.empty() ? 1.0f : m.size[i];
                EXPECT_EQ(widths.items[k].Float(), static_cast<float>(double(size) * 0.04));
                const uint32_t c = m.colour[i];
                EXPECT_EQ(colours.items[k].items[0].Float(), Linear(c & 0xFF));
                EXPECT_EQ(colours.items[k].items[2].Float(), Linear((c >> 16) & 0xFF));
            }
        }
        EXPECT_GT(born, 100u);  // the comparison saw particles
    }

    // The same bytes at every thread count.
    const std::string sparks = ReadAll(root / "usd" / "Sparks.usda");
    ASSERT_EQ(Tool({"export", Example(), "--out", (root / "usd4").string(), "--stop", "8", "--threads", "4", "--quiet"}).status, 0);
    EXPECT_TRUE(ReadAll(root / "usd4" / "Sparks.usda") == sparks);
}

TEST_F(UsdExportTest, WrongArgumentsWriteNothing)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--width", "0"}, {"--width", "wide"}, {"--stop", "0"}, {"--frames", "3"}};
    for (const auto& extra : cases) {
        std::vector<std::string> args = {"export", Example(), "--out", (root / "usd").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        const ChildRun run = Tool(args);
        EXPECT_EQ(run.status, 2) << extra[0] << ' ' << extra[1] << ": " << run.out;
        EXPECT_FALSE(fs::exists(root / "usd" / "Sparks.usda"));
    }
}

}  // namespace
