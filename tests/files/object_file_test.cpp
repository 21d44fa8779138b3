// Particle object and mapping files: exact bytes of a small object, surface padding, the
// shader plug-in, splitting into objects with their names and mapping values, "Create Object
// Now" and its failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "editor/particle_group_files.h"
#include "editor/particle_group_item.h"
#include "files/object_writer.h"
#include "support/bytes.h"

using namespace nimbrel;
namespace fs = std::filesystem;
using nimbrel::test::ByteBuilder;
using nimbrel::test::ReadAll;
using nimbrel::test::U16At;
using nimbrel::test::U32At;

namespace {

// The surface's four fixed sub-chunks.
std::string SurfaceDescription()
{
    ByteBuilder e;
    e.Id("COLR").U16(4).s += std::string("\xFF\xFF\0\0", 4);
    e.Id("TRAN").U16(2).U16(0).Id("DIFF").U16(2).U16(256).Id("SPEC").U16(2).U16(0);
    return e.s;
}

// An object reader written from the format alone: chunk sizes step through the file (a pad
// byte after odd data), names are zero-terminated and padded to an even length inside their
// chunk, and every chunk's contents must fill its size exactly. Returns what it finds wrong,
// empty for a good object; `surfaces` gets the names of "SRFS".
std::string WalkObject(const std::string& b, std::vector<std::string>* surfaces = nullptr)
{
    // A padded name at `at`, within `end`; npos when it does not end in time.
    auto name = [&](size_t at, size_t end, std::string& out) -> size_t {
        const size_t zero = b.find('\0', at);
        if (zero == std::string::npos || zero >= end) return std::string::npos;
        out = b.substr(at, zero - at);
        const size_t next = at + ((zero - at + 2) & ~size_t{1});
        return next <= end ? next : std::string::npos;
    };
    if (b.size() < 12 || b.compare(0, 4, "FORM") != 0 || b.compare(8, 4, "LWOB") != 0) return "not an object";
    if (U32At(b, 4) != b.size() - 8) return "FORM size differs from the file";
    for (size_t at = 12; at < b.size();) {
        if (at + 8 > b.size()) return "chunk header cut off";
        const std::string id = b.substr(at, 4);
        const size_t size = U32At(b, at + 4), data = at + 8, end = data + size;
        if (end > b.size()) return id + ": size runs past the file";
        if (id == "PNTS" && size % 12 != 0) return "PNTS: not whole points";
        if (id == "SRFS") {
            for (size_t p = data; p < end;) {
                std::string n;
                p = name(p, end, n);
                if (p == std::string::npos) return "SRFS: Invalid chunk length";
                if (surfaces) surfaces->push_back(n);
            }
        }
        if (id == "POLS") {
            size_t p = data;
            while (p + 2 <= end) p += 2 + 2 * U16At(b, p) + 2;
            if (p != end) return "POLS: polygons do not fill the chunk";
        }
        if (id == "SURF") {
            std::string n;
            size_t p = name(data, end, n);
            if (p == std::string::npos) return "SURF: name runs past the chunk";
            while (p + 6 <= end) p += 6 + U16At(b, p + 4);
            if (p != end) return "SURF: sub-chunks do not fill the chunk";
        }
        at = end + (size & 1);
    }
    return "";
}

class ObjectFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int n = 0;
        root_ = fs::temp_directory_path() / ("nimbrel_objects_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        dir_ = root_ / "out";
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string Base(const char* name = "A") const { return (dir_ / name).string(); }
    std::set<std::string> Files() const
    {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir_)) out.insert(entry.path().filename().string());
        return out;
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> out;
        for (const ReportLine& line : report_) {
            EXPECT_EQ(line.level, 0);
            out.push_back(line.text);
        }
        return out;
    }

    fs::path root_, dir_;
    ReportList report_;
};

}  // namespace

TEST_F(ObjectFileTest, GroupAOfThreeParticles)
{
    CParticleGroup group;
    group.SetName("A");
    group.SetRequestedCount(3);
    group.Apply(0.0);
    group.ObjectSettings().attachPlugin = false;
    ASSERT_EQ(CreateGroupObjects(group, dir_.string(), report_), 0);

    ByteBuilder e;
    e.Id("FORM").U32(128).Id("LWOB");
    e.Id("PNTS").U32(36).Zeros(36);
    e.Id("SRFS").U32(2).Text("A");
    e.Id("POLS").U32(18).U16(1).U16(0).U16(1).U16(1).U16(1).U16(1).U16(1).U16(2).U16(1);
    e.Id("SURF").U32(36).Text("A").s += SurfaceDescription();
    ASSERT_EQ(e.s.size(), 136u);
    EXPECT_EQ(ReadAll(dir_ / "A.lwo"), e.s);
    EXPECT_EQ(Files(), std::set<std::string>{"A.lwo"});
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Created " + Base() + ".lwo", "Operation successful."}));
}

TEST_F(ObjectFileTest, EvenNamesArePaddedAndTheShaderClosesTheSurface)
{
    ASSERT_EQ(WriteParticleObjects(1, Base("AB"), "AB", kShaderPluginName, report_), 0);
    ByteBuilder e;
    e.Id("FORM").U32(0).Id("LWOB");  // size checked below
    e.Id("PNTS").U32(12).Zeros(12);
    // The name's pad byte is part of "SRFS": a reader steps through chunks by their sizes.
    e.Id("SRFS").U32(4).Text("AB").Zeros(1);
    e.Id("POLS").U32(6).U16(1).U16(0).U16(1);
    ByteBuilder surface;
    surface.Text("AB").Zeros(1).s += SurfaceDescription();
    surface.Id("SHDR").U16(8).Text("Nimbrel").Id("SDAT").U16(10).Text("NimbreEnd");
    e.Id("SURF").U32(static_cast<uint32_t>(surface.s.size())).s += surface.s;
    e.s.replace(4, 4, ByteBuilder().U32(static_cast<uint32_t>(e.s.size() - 8)).s);
    EXPECT_EQ(ReadAll(dir_ / "AB.lwo"), e.s);

    // A shader name of even length (odd with its zero byte) is followed by a pad byte that
    // its length counts.
    report_.clear();
    ASSERT_EQ(WriteParticleObjects(1, Base("B"), "B", "Shader", report_), 0);
    const std::string b = ReadAll(dir_ / "B.lwo");
    ByteBuilder tail;
    tail.Id("SHDR").U16(8).Text("Shader").Zeros(1).Id("SDAT").U16(10).Text("NimbreEnd");
    ASSERT_GE(b.size(), tail.s.size());
    EXPECT_EQ(b.substr(b.size() - tail.s.size()), tail.s);
}

TEST_F(ObjectFileTest, AnIndependentReaderStepsThroughEveryObject)
{
    struct Case {
        const char* name;
        std::optional<std::string_view> shader;
    };
    const Case cases[] = {
        {"A", std::nullopt},       {"Mist", std::nullopt}, {"Sparks", kShaderPluginName},
        {"NBGROUP", kShaderPluginName}, {"Particle Group 2", "Shader"}, {"AB", "Odd"},
    };
    for (const Case& c : cases) {
        report_.clear();
        ASSERT_EQ(WriteParticleObjects(5, Base(c.name), c.name, c.shader, report_), 0) << c.name;
        std::vector<std::string> surfaces;
        EXPECT_EQ(WalkObject(ReadAll(Base(c.name) + ".lwo"), &surfaces), "") << c.name;
        EXPECT_EQ(surfaces, std::vector<std::string>{c.name});
    }

    // The reader does see the fault: "Mist" with the size of its name and zero byte alone.
    ByteBuilder bad;
    bad.Id("FORM").U32(4 + 8 + 6).Id("LWOB").Id("SRFS").U32(5).Text("Mist").Zeros(1);
    EXPECT_EQ(WalkObject(bad.s), "SRFS: Invalid chunk length");
}

TEST_F(ObjectFileTest, SplitsIntoObjectsWithMappingFiles)
{
    struct Object {
        std::string suffix;  // empty: the single object, without a mapping file
        uint32_t count;
        uint32_t first;
    };
    struct Case {
        uint32_t n;
        std::vector<Object> objects;
    };
    const Case cases[] = {
        {65535, {{"", 65535, 0}}},
        {65536, {{"", 65535, 0}, {"_2", 1, 65535}}},
        {70000, {{"", 65535, 0}, {"_2", 4465, 65535}}},
        {140000, {{"_1", 65535, 0}, {"_2", 65535, 65535}, {"_3", 8930, 131070}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        report_.clear();
        ASSERT_EQ(WriteParticleObjects(c.n, Base(), "A", std::nullopt, report_), 0);

        std::set<std::string> files;
        std::vector<std::string> lines;
        for (const Object& o : c.objects) {
            const std::string object = "A" + o.suffix + ".lwo";
            files.insert(object);
            if (!o.suffix.empty()) {
                const std::string mapping = "A" + o.suffix + ".nbo";
                files.insert(mapping);
                lines.push_back("Created " + Base() + o.suffix + ".nbo");

                const std::string m = ReadAll(dir_ / mapping);
                const size_t pad = o.count % 2;
                ASSERT_EQ(m.size(), 12 + (8 + 4 * o.count) + (8 + o.count + pad) + (8 + 4 * o.count));
                EXPECT_EQ(m.substr(0, 4), "FORM");
                EXPECT_EQ(U32At(m, 4), m.size() - 8);
                EXPECT_EQ(m.substr(8, 8), "NBOMV2PT");
                EXPECT_EQ(U32At(m, 16), 4 * o.count);
                const size_t vflg = 20 + 4 * o.count;
                const size_t p2pt = vflg + 8 + o.count + pad;
                EXPECT_EQ(m.substr(vflg, 4), "VFLG");
                EXPECT_EQ(U32At(m, vflg + 4), o.count);
                EXPECT_EQ(m.find_first_not_of('\0', vflg + 8), p2pt);
                EXPECT_EQ(m.substr(p2pt, 4), "P2PT");
                EXPECT_EQ(U32At(m, p2pt + 4), 4 * o.count);
                for (const size_t chunk : {size_t{20}, p2pt + 8}) {
                    EXPECT_EQ(U32At(m, chunk), o.first);
                    EXPECT_EQ(U32At(m, chunk + 4 * (o.count - 1)), o.first + o.count - 1);
                }
            }
            lines.push_back("Created " + Base() + o.suffix + ".lwo");

            const std::string b = ReadAll(dir_ / object);
            ASSERT_EQ(b.size(), 12 + (8 + 12 * o.count) + (8 + 2) + (8 + 6 * o.count) + (8 + 36));
            EXPECT_EQ(U32At(b, 4), b.size() - 8);
            EXPECT_EQ(b.substr(12, 4), "PNTS");
            EXPECT_EQ(U32At(b, 16), 12 * o.count);
            const size_t pols = 20 + 12 * o.count + 10;
            EXPECT_EQ(b.substr(pols, 4), "POLS");
            EXPECT_EQ(U32At(b, pols + 4), 6 * o.count);
            // The last polygon uses the object's last point: indices count within the object.
            EXPECT_EQ(U16At(b, pols + 8 + 6 * (o.count - 1) + 2), o.count - 1);
        }
        EXPECT_EQ(Files(), files);
        EXPECT_EQ(Lines(), lines);
    }
}

TEST_F(ObjectFileTest, MissingInputsWriteNothing)
{
    CParticleGroup group;
    group.SetName("A");
    group.SetRequestedCount(0);
    group.Apply(0.0);
    EXPECT_EQ(CreateGroupObjects(group, dir_.string(), report_), kWriteFailed);
    EXPECT_EQ(WriteParticleObjects(3, "", "A", std::nullopt, report_), kWriteFailed);
    EXPECT_EQ(WriteParticleObjects(3, Base(), "", std::nullopt, report_), kWriteFailed);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Error: Insufficient parameters.",
                                                 "Unable to create particle object files for '" + Base() + "'.",
                                                 "Error: Insufficient parameters.", "Error: Insufficient parameters."}));
    // The closing line tells a reader other than the Messages dialog what was wrong.
    EXPECT_EQ(report_[1].kind, ReportKind::kRefused);
    EXPECT_EQ(report_[1].reason, "group \"A\" has no particles: no object written for it");
    report_.clear();
    group.SetName("");
    EXPECT_EQ(CreateGroupObjects(group, dir_.string(), report_), kWriteFailed);
    EXPECT_EQ(report_.back().reason, "group \"\" has no name: nothing written for it");
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ObjectFileTest, FilesThatCannotBeWrittenAreReportedAndEndTheRun)
{
    // A missing folder: the first object's mapping file and object file both fail, and no
    // further object is tried.
    const std::string missing = (dir_ / "missing" / "A").string();
    EXPECT_EQ(WriteParticleObjects(140000, missing, "A", std::nullopt, report_), kWriteFailed);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Could not create " + missing + "_1.nbo: No such file or directory",
                                                 "Could not create " + missing + "_1.lwo: No such file or directory"}));

    // Files that open but take no bytes: the second object's mapping file, then the single
    // object of a group.
    report_.clear();
    fs::create_symlink("/dev/full", dir_ / "A_2.nbo");
    EXPECT_EQ(WriteParticleObjects(140000, Base(), "A", std::nullopt, report_), kWriteFailed);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Created " + Base() + "_1.nbo", "Created " + Base() + "_1.lwo",
                                                 "Could not create " + Base() + "_2.nbo: No space left on device",
                                                 "Created " + Base() + "_2.lwo"}));
    EXPECT_FALSE(fs::exists(dir_ / "A_3.lwo"));

    report_.clear();
    CParticleGroup group;
    group.SetName("G");
    fs::create_symlink("/dev/full", dir_ / "G.lwo");
    EXPECT_EQ(CreateGroupObjects(group, dir_.string(), report_), kWriteFailed);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Could not create " + Base("G") + ".lwo: No space left on device",
                                                 "Unable to create particle object files for '" + Base("G") + "'."}));
    EXPECT_EQ(report_[0].kind, ReportKind::kFailed);
    EXPECT_EQ(report_[1].kind, ReportKind::kMessage);
}

TEST_F(ObjectFileTest, NamesThatAreNotPlainFileNamesWriteNothing)
{
    CParticleGroup group;
    group.SetRequestedCount(3);
    group.Apply(0.0);
    for (const char* name : {"../A", "a/b", "a\\b", ".", ".."}) {
        report_.clear();
        group.SetName(name);
        EXPECT_EQ(CreateGroupObjects(group, dir_.string(), report_), kWriteFailed) << name;
        EXPECT_EQ(Lines(), std::vector<std::string>{"Unable to create particle object files for '" +
                                                    dir_.string() + "/" + name + "'."});
    }
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

// A reader tells failures, files and reasons by the kind of each line alone, never by its
// text: each outcome of "Create Object Now" gives lines whose kinds say it.
TEST_F(ObjectFileTest, EachLineSaysByItsKindWhatItTells)
{
    using K = ReportKind;
    const struct Case {
        const char* name;
        uint32_t particles;
        bool fullObject;  // the object's name is a link to /dev/full
        std::vector<K> kinds;
    } cases[] = {
        {"G", 3, false, {K::kCreated, K::kNote}},
        {"G", 70000, false, {K::kCreated, K::kCreated, K::kCreated, K::kNote}},
        {"G", 3, true, {K::kFailed, K::kError}},
        {"G", 0, false, {K::kError, K::kRefused}},
        {"a/b", 3, false, {K::kRefused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.particles) + (c.fullObject ? ", full" : ""));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (c.fullObject) fs::create_symlink("/dev/full", dir_ / "G.lwo");
        CParticleGroup group;
        group.SetName(c.name);
        group.SetRequestedCount(c.particles);
        group.Apply(0.0);
        report_.clear();
        const int result = CreateGroupObjects(group, dir_.string(), report_);
        std::vector<K> kinds;
        bool failed = false;
        for (const ReportLine& line : report_) {
            kinds.push_back(line.kind);
            failed = failed || IsFailure(line.kind);
            // What a kind tells is there: a file, a reason.
            if (line.kind == K::kCreated || line.kind == K::kFailed) {
                EXPECT_FALSE(line.file.empty()) << line.text;
            }
            if (line.kind == K::kFailed || line.kind == K::kRefused) {
                EXPECT_FALSE(line.reason.empty()) << line.text;
            }
            if (line.kind == K::kCreated) {
                EXPECT_TRUE(fs::exists(line.file)) << line.file;
            }
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(failed, result != 0);
    }
}
