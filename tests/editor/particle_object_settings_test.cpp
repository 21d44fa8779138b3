// Particle object settings: the keys and their order, paths relative to the content
// directory and back, reading in any order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "editor/particle_object_settings.h"
#include "project/block_stream.h"

using namespace nimbrel;

namespace {

namespace fs = std::filesystem;

class TempContent {
public:
    TempContent()
    {
        static int n = 0;
        path_ = fs::temp_directory_path() /
                ("nimbrel_pos_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        fs::create_directories(path_ / "Objects");
    }
    ~TempContent()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

std::string Written(const CParticleObjectSettings& s, const std::string& content)
{
    std::ostringstream out;
    BlockStream writer(out);
    s.Write(writer, content);
    return out.str();
}

// Reads `body` as the inside of a block that is already open, followed by "}".
int ReadBlock(CParticleObjectSettings& s, const std::string& body, const std::string& content,
              std::string* after = nullptr)
{
    std::istringstream in("{\r\n" + body + "}\r\nNext 1\r\n");
    BlockStream reader(in);
    reader.OpenBlock();
    const int rc = s.Read(reader, content);
    if (after) {
        std::string value;
        reader.ReadPair(*after, value);
    }
    return rc;
}

}  // namespace

TEST(ParticleObjectSettings, DefaultsWriteOnlyPluginAndType)
{
    CParticleObjectSettings s;
    EXPECT_EQ(Written(s, "/content"), "AttachPlugin 1\r\nType 0\r\n");
    s.attachPlugin = false;
    s.type = CParticleObjectSettings::kSubObjects;
    s.polygonSourceFile = "/a/poly.lwo";
    s.subObjectFiles = {"/a/one.lwo", "/a/two.lwo"};
    EXPECT_EQ(Written(s, ""),
              "AttachPlugin 0\r\nType 3\r\nPolygonSourceFile \"/a/poly.lwo\"\r\n"
              "SubObjectFile \"/a/one.lwo\"\r\nSubObjectFile \"/a/two.lwo\"\r\n");
}

TEST(ParticleObjectSettings, PathsAreRelativeInsideTheContentDirectoryAndAbsoluteWhenRead)
{
    TempContent temp;
    const std::string content = temp.str();
    struct Case {
        std::string content;
        std::string path;
        std::string written;  // the value of the key, without its quotes
    };
    const Case cases[] = {
        {content, content + "/Objects/Ball.lwo", "Objects/Ball.lwo"},
        {content + "/", content + "/Objects/Ball.lwo", "Objects/Ball.lwo"},
        {content, "/elsewhere/Ball.lwo", "/elsewhere/Ball.lwo"},
        // A path that only starts with the directory's text is not inside it.
        {content, content + "x/Ball.lwo", content + "x/Ball.lwo"},
        // Paths of the host platform keep their form both ways.
        {"C:\\Content", "C:\\Content\\Objects\\Ball.lwo", "Objects\\Ball.lwo"},
        {"C:\\Content", "D:\\Other\\Ball.lwo", "D:\\Other\\Ball.lwo"},
    };
    const fs::path cwd = fs::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " in " + c.content);
        CParticleObjectSettings s;
        s.type = CParticleObjectSettings::kPolygons;
        s.polygonSourceFile = c.path;
        s.subObjectFiles = {c.path, "/fixed/sub.lwo"};
        const std::string text = Written(s, c.content);
        EXPECT_NE(text.find("PolygonSourceFile \"" + c.written + "\"\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("SubObjectFile \"" + c.written + "\"\r\nSubObjectFile \"/fixed/sub.lwo\"\r\n"),
                  std::string::npos)
            << text;

        CParticleObjectSettings back;
        EXPECT_EQ(ReadBlock(back, text, c.content), BS_END_OF_BLOCK);
        EXPECT_EQ(back.polygonSourceFile, c.path);
        EXPECT_EQ(back.subObjectFiles, (std::vector<std::string>{c.path, "/fixed/sub.lwo"}));
        EXPECT_EQ(back.type, CParticleObjectSettings::kPolygons);
    }
    EXPECT_EQ(fs::current_path(), cwd);
}

TEST(ParticleObjectSettings, ReadsInAnyOrderIgnoresUnknownKeysAndStopsAtTheBlockEnd)
{
    TempContent temp;
    CParticleObjectSettings s;
    std::string after;
    const int rc = ReadBlock(s,
                             "SubObjectFile \"Objects/b.lwo\"\r\n"
                             "Colour 3\r\n"
                             "Extra\r\n{\r\nType 2\r\n}\r\n"
                             "Type 1\r\n"
                             "SubObjectFile \"Objects/../Objects/c.lwo\"\r\n"
                             "AttachPlugin 0\r\n"
                             "Type many\r\n",
                             temp.str(), &after);
    EXPECT_EQ(rc, BS_END_OF_BLOCK);
    EXPECT_EQ(after, "Next");  // the block's end was consumed, nothing beyond it
    EXPECT_EQ(s.type, CParticleObjectSettings::kStrands);
    EXPECT_FALSE(s.attachPlugin);
    EXPECT_TRUE(s.polygonSourceFile.empty());
    EXPECT_EQ(s.subObjectFiles,
              (std::vector<std::string>{temp.str() + "/Objects/b.lwo", temp.str() + "/Objects/c.lwo"}));
}
