// USD layers of a particle set: the layer's structure and metadata read back by our own USD
// text reader, each frame's born particles with their ids, points, velocities, widths,
// colours and extent, the names and numbers as the format spells them, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#define NIMBREL_DEFINE_ALLOCATION_COUNTER
#include "files/usd_points_writer.h"
#include "particles/particle_set.h"
#include "support/allocation_counter.h"
#include "support/bytes.h"
#include "support/temp_folder.h"
#include "support/usda_parser.h"

using namespace nimbrel;
using namespace nimbrel::test;
namespace fs = std::filesystem;

namespace {

float Linear(unsigned byte)
{
    const double c = byte / 255.0;
    return static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

// The floats of a sample: numbers, or tuples of numbers, flattened.
std::vector<float> Floats(const UsdValue& array)
{
    std::vector<float> out;
    for (const UsdValue& item : array.items) {
        if (item.kind == UsdValue::Kind::kTuple)
            for (const UsdValue& n : item.items) out.push_back(n.Float());
        else
            out.push_back(item.Float());
    }
    return out;
}

class UsdPointsWriterTest : public ::testing::Test {
protected:
    UsdPointsWriterTest() : dir(NewTempFolder("nimbrel-usd")) {}
    ~UsdPointsWriterTest() override { fs::remove_all(dir); }

    // Reads the layer back; fails the test when it is not one.
    UsdLayer Read(const fs::path& path)
    {
        UsdLayer layer;
        std::string error;
        EXPECT_TRUE(ParseUsda(ReadAll(path), layer, error)) << error;
        return layer;
    }

    static Particle& Born(CParticleSet& set, uint32_t i, float birth, Vector3D position, Vector3D velocity)
    {
        Particle& p = set.Records()[i];
        p.birthTime = birth;
        p.position = position;
        p.velocity = velocity;
        return p;
    }

    fs::path dir;
};

TEST_F(UsdPointsWriterTest, EachFrameHoldsItsBornParticlesAsTimeSamples)
{
    CParticleSet set;
    ASSERT_TRUE(set.SetCapacity(4));
    // Frame 10: 0 alive, 2 dying, 1 and 3 unborn.
    Born(set, 0, 0.1f, {1, 2, 3}, {4, 5, 6}).colour = 0xFF332211u;
    set.Records()[0].size = 2.0f;
    Particle& dying = Born(set, 2, 0.2f, {-1, 0.5, 0.25}, {0, -1, 0});
    dying.deathTime = 0.3f;
    dying.colour = 0x00FFFFFFu;
    CUsdPointsWriter writer(set);
    UsdPointsOptions options;
    options.groupName = "Sparks";
    options.framesPerSecond = 24.0;
    options.widthPerSize = 0.1;
    options.expectedFrames = 2;
    const fs::path path = dir / "Sparks.usda";
    ASSERT_TRUE(writer.Open(path.string(), options));
    ASSERT_TRUE(writer.AddFrame(10));
    // Frame 11: 0 has moved, 2 is dead, 3 is born.
    set.Records()[0].position = {1.5, 2, 2};
    set.Records()[0].velocity = {7, 8, 9};
    set.Records()[2].birthTime = kTimeNotSet;
    Born(set, 3, 0.45f, {0, 0, 1}, {0, 0, 2});
    ASSERT_TRUE(writer.AddFrame(11));
    // The frame after: 0 died and was born again elsewhere, 3 has moved on.
    Born(set, 0, 0.5f, {9, 9, 9}, {0, 0, 0});
    set.Records()[3].position = {0, 0, 1.5};
    ASSERT_TRUE(writer.Close()) << writer.Reason();

    const UsdLayer layer = Read(path);
    EXPECT_EQ(layer.metadata.at("upAxis").text, "Y");
    EXPECT_EQ(layer.metadata.at("defaultPrim").text, "Sparks");
    for (const char* key : {"timeCodesPerSecond", "framesPerSecond"}) EXPECT_EQ(layer.metadata.at(key).Double(), 24.0);
    EXPECT_EQ(layer.metadata.at("metersPerUnit").Double(), 1.0);
    EXPECT_EQ(layer.metadata.at("startTimeCode").Double(), 10.0);
    EXPECT_EQ(layer.metadata.at("endTimeCode").Double(), 11.0);
    EXPECT_NE(layer.metadata.at("doc").text.find("(x, y, -z)"), std::string::npos);
    ASSERT_EQ(layer.prims.size(), 1u);
    const UsdPrim& prim = layer.prims[0];
    EXPECT_EQ(prim.specifier, "def");
    EXPECT_EQ(prim.typeName, "Points");
    EXPECT_EQ(prim.name, "Sparks");

    struct Expected {
        const char* name;
        const char* type;
        std::vector<float> at10, at11;
    };
    const float h = 0.1f;  // half the largest width
    const std::vector<Expected> table = {
        {"ids", "int64[]", {0, 2}, {0, 3}},
        {"points", "point3f[]", {1, 2, -3, -1, 0.5f, -0.25f}, {1.5f, 2, -2, 0, 0, -1}},
        // To the next frame's position when born in both with the same birth time, else the
        // particle's own velocity; z negated either way.
        {"velocities", "vector3f[]", {12, 0, 24, 0, -1, 0}, {7, 8, -9, 0, 0, -12}},
        {"widths", "float[]", {0.2f, 0.1f}, {0.2f, 0.1f}},
        {"primvars:displayColor", "color3f[]", {Linear(0x11), Linear(0x22), Linear(0x33), 1, 1, 1},
         {Linear(0x11), Linear(0x22), Linear(0x33), 0, 0, 0}},
        {"extent", "float3[]", {-1 - h, 0.5f - h, -3 - h, 1 + h, 2 + h, -0.25f + h}, {-h, -h, -2 - h, 1.5f + h, 2 + h, -1 + h}},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        ASSERT_EQ(prim.attributes.count(e.name), 1u);
        const UsdAttribute& a = prim.attributes.at(e.name);
        EXPECT_EQ(a.type, e.type);
        ASSERT_TRUE(a.timeSampled);
        ASSERT_EQ(a.samples.size(), 2u);
        EXPECT_EQ(a.samples[0].first, 10.0);
        EXPECT_EQ(a.samples[1].first, 11.0);
        const std::vector<float> at10 = Floats(a.samples[0].second), at11 = Floats(a.samples[1].second);
        ASSERT_EQ(at10.size(), e.at10.size());
        ASSERT_EQ(at11.size(), e.at11.size());
        for (size_t i = 0; i < at10.size(); ++i) EXPECT_NEAR(at10[i], e.at10[i], 1e-5f * (1 + std::fabs(e.at10[i]))) << i;
        for (size_t i = 0; i < at11.size(); ++i) EXPECT_NEAR(at11[i], e.at11[i], 1e-5f * (1 + std::fabs(e.at11[i]))) << i;
    }
    EXPECT_EQ(prim.attributes.at("widths").metadata.at("interpolation").text, "vertex");
    EXPECT_EQ(prim.attributes.at("primvars:displayColor").metadata.at("interpolation").text, "vertex");
    const UsdAttribute& opacity = prim.attributes.at("primvars:displayOpacity");
    ASSERT_TRUE(opacity.value.has_value());
    EXPECT_EQ(Floats(*opacity.value), std::vector<float>{1.0f});
    EXPECT_EQ(opacity.metadata.at("interpolation").text, "constant");
}

TEST_F(UsdPointsWriterTest, AFrameWithoutBornParticlesHasEmptyArrays)
{
    CParticleSet set;
    ASSERT_TRUE(set.SetCapacity(3));
    CUsdPointsWriter writer(set);
    UsdPointsOptions options;
    options.groupName = "2 hot \"sparks\"";
    const fs::path path = dir / "g.usda";
    ASSERT_TRUE(writer.Open(path.string(), options));
    ASSERT_TRUE(writer.AddFrame(0));
    Born(set, 1, 0.0f, {1, 1, 1}, {});
    ASSERT_TRUE(writer.AddFrame(1));
    ASSERT_TRUE(writer.Close()) << writer.Reason();

    const UsdLayer layer = Read(path);
    ASSERT_EQ(layer.prims.size(), 1u);
    EXPECT_EQ(layer.prims[0].name, "_2_hot__sparks_");
    EXPECT_EQ(layer.metadata.at("defaultPrim").text, "_2_hot__sparks_");
    EXPECT_NE(layer.metadata.at("doc").text.find("\"2 hot \"sparks\"\""), std::string::npos);
    for (const char* name : {"ids", "points", "velocities", "widths", "primvars:displayColor"}) {
        const UsdAttribute& a = layer.prims[0].attributes.at(name);
        ASSERT_EQ(a.samples.size(), 2u) << name;
        EXPECT_TRUE(a.samples[0].second.items.empty()) << name;
        EXPECT_EQ(a.samples[1].second.items.size(), 1u) << name;
    }
    EXPECT_EQ(Floats(layer.prims[0].attributes.at("extent").samples[0].second), std::vector<float>(6, 0.0f));
}

TEST(UsdText, NamesAndNumbersAreSpelledAsTheFormatReadsThem)
{
    const std::vector<std::pair<std::string, std::string>> names = {
        {"Sparks", "Sparks"}, {"", "_"}, {"2nd", "_2nd"}, {"a b-c.d", "a_b_c_d"}, {"_x9", "_x9"}, {"\xc3\xbc", "__"}};
    for (const auto& [name, prim] : names) EXPECT_EQ(UsdPrimName(name), prim) << name;

    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<float, std::string>> numbers = {
        {0.1f, "0.1"}, {-0.0f, "0"}, {1e-7f, "1e-07"}, {16777216.0f, "16777216"}, {-2.5f, "-2.5"},
        {inf, "inf"}, {-inf, "-inf"}, {std::nanf(""), "nan"}, {-std::nanf(""), "nan"}};
    for (const auto& [value, text] : numbers) {
        char out[16];
        EXPECT_EQ(std::string(out, FormatUsdFloat(value, out)), text);
    }
    // The shortest spelling reads back as the same float.
    for (float value : {0.1f, 1.0f / 3.0f, 123456.789f, -7.006492e-45f, 3.4028235e38f}) {
        char out[17];
        out[FormatUsdFloat(value, out)] = '\0';
        EXPECT_EQ(std::strtof(out, nullptr), value) << out;
    }
}

TEST_F(UsdPointsWriterTest, FailuresKeepTheOldFileAndSayWhy)
{
    CParticleSet set;
    ASSERT_TRUE(set.SetCapacity(2));
    const fs::path path = dir / "old.usda";
    std::ofstream(path) << "old";
    UsdPointsOptions options;
    options.groupName = "G";
    struct Case {
        const char* what;
        void (*run)(CParticleSet& set, CUsdPointsWriter& writer);
    };
    const Case cases[] = {
        {"no frame", [](CParticleSet&, CUsdPointsWriter&) {}},
        {"a frame not after the last",
         [](CParticleSet&, CUsdPointsWriter& w) {
             EXPECT_TRUE(w.AddFrame(5));
             EXPECT_FALSE(w.AddFrame(5));
         }},
        {"the particle count changed",
         [](CParticleSet& s, CUsdPointsWriter& w) {
             EXPECT_TRUE(w.AddFrame(0));
             ASSERT_TRUE(s.SetCapacity(3));
             EXPECT_FALSE(w.AddFrame(1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(set.SetCapacity(2));
        CUsdPointsWriter writer(set);
        ASSERT_TRUE(writer.Open(path.string(), options));
        c.run(set, writer);
        EXPECT_FALSE(writer.Close());
        EXPECT_FALSE(writer.Reason().empty());
        EXPECT_EQ(ReadAll(path), "old");
    }

    // A folder that is not there: the system's reason.
    CUsdPointsWriter writer(set);
    ASSERT_TRUE(writer.Open((dir / "missing" / "G.usda").string(), options));
    ASSERT_TRUE(writer.AddFrame(0));
    EXPECT_FALSE(writer.Close());
    EXPECT_NE(writer.Reason().find("No such file"), std::string::npos) << writer.Reason();
}

TEST_F(UsdPointsWriterTest, AFrameAllocatesNothing)
{
    CParticleSet set;
    ASSERT_TRUE(set.SetCapacity(1000));
    for (uint32_t i = 0; i < 1000; i += 3) Born(set, i, 0.0f, {double(i), 0, 0}, {});
    CUsdPointsWriter writer(set);
    UsdPointsOptions options;
    options.groupName = "G";
    options.expectedFrames = 8;
    ASSERT_TRUE(writer.Open((dir / "G.usda").string(), options));
    ASSERT_TRUE(writer.AddFrame(0));
    CountAllocations(true);
    const long before = AllocationCount();
    for (int32_t frame = 1; frame < 8; ++frame) writer.AddFrame(frame);
    const long allocations = AllocationCount() - before;
    CountAllocations(false);
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(writer.Close());
}

}  // namespace

namespace {

// The reader the tests rely on refuses what is not a layer.
TEST(UsdText, TheTestReaderRefusesBrokenLayers)
{
    const std::string good = "#usda 1.0\n(\n    upAxis = \"Y\"\n)\n\ndef Points \"P\"\n{\n"
                             "    point3f[] points.timeSamples = {\n        0: [(1, 2, 3)],\n    }\n}\n";
    UsdLayer layer;
    std::string error;
    ASSERT_TRUE(ParseUsda(good, layer, error)) << error;
    const std::vector<std::pair<std::string, std::string>> broken = {
        {"no header", good.substr(10)},
        {"no closing brace", good.substr(0, good.size() - 2)},
        {"a sample without its time's colon", "#usda 1.0\ndef Points \"P\"\n{\n    float[] w.timeSamples = { 0 [1] }\n}\n"},
        {"an exponent without digits", "#usda 1.0\ndef Points \"P\"\n{\n    float w = 1e\n}\n"},
        {"a string without its end", "#usda 1.0\n(\n    doc = \"open\n)\n"},
        {"a prim name that is no identifier", "#usda 1.0\ndef Points \"2P\"\n{\n}\n"},
        {"two sets of samples", "#usda 1.0\ndef Points \"P\"\n{\n    float[] w.timeSamples = {}\n"
                                "    float[] w.timeSamples = {}\n}\n"},
    };
    for (const auto& [what, text] : broken) {
        UsdLayer l;
        EXPECT_FALSE(ParseUsda(text, l, error)) << what;
    }
}

}  // namespace
