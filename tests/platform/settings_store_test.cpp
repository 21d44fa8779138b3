// SettingsStore: persistence across store objects, any characters in values, and folders
// that cannot be written.
#include "platform/settings/settings_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("nimbrel_settings_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(SettingsStoreTest, ValuesSurviveANewStoreObject)
{
    const std::string odd = std::string("line1\nline2\r\ttab \\ back=slash \"q\" \x01\x7f ü ") + '\0' + "end";
    {
        SettingsStore s(dir / "Orrimax" / "Nimbrel");  // missing folders are created
        EXPECT_EQ(s.Get("ContentDirectory"), "");
        EXPECT_TRUE(s.Set("ContentDirectory", "/lw/content"));
        EXPECT_TRUE(s.Set("Odd", odd));
        EXPECT_TRUE(s.Set("na=me\n", "v"));
        EXPECT_TRUE(s.Set("ContentDirectory", "/lw/other"));
        EXPECT_TRUE(s.Set("Empty", ""));
    }
    SettingsStore again(dir / "Orrimax" / "Nimbrel");
    EXPECT_EQ(again.Get("ContentDirectory"), "/lw/other");
    EXPECT_EQ(again.Get("Odd"), odd);
    EXPECT_EQ(again.Get("na=me\n"), "v");
    EXPECT_TRUE(again.Has("Empty"));
    EXPECT_FALSE(again.Has("Missing"));

    // One line per value, and no temporary file is left behind.
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir / "Orrimax" / "Nimbrel")) {
        ++files;
        EXPECT_EQ(e.path().filename(), "settings");
    }
    EXPECT_EQ(files, 1u);
}

TEST_F(SettingsStoreTest, EscapingRoundTripsAndToleratesOddText)
{
    for (const std::string& s : {std::string("a\\b"), std::string("\\"), std::string("\\x4"), std::string("=\n=")})
        EXPECT_EQ(SettingsStore::Unescape(SettingsStore::Escape(s)), s);
    // Hand-edited or damaged text: unknown and cut escapes stand for themselves.
    EXPECT_EQ(SettingsStore::Unescape("\\q\\x4"), "qx4");
    EXPECT_EQ(SettingsStore::Unescape("end\\"), "end\\");

    fs::create_directories(dir);
    std::ofstream(dir / "settings") << "# comment\r\nno separator\nA=1\r\n=empty name\nB=x=y\n";
    SettingsStore s(dir);
    EXPECT_EQ(s.Get("A"), "1");
    EXPECT_EQ(s.Get("B"), "x=y");
    EXPECT_EQ(s.Get(""), "empty name");
}

TEST_F(SettingsStoreTest, UnwritableFolderIsReportedAndMemoryKept)
{
    fs::create_directories(dir);
    std::ofstream(dir / "plainfile") << "x";
    // Fails for root too: a regular file in the folder's path, and a folder under /proc.
    for (const fs::path& folder : {dir / "plainfile", dir / "plainfile" / "sub", fs::path("/proc/nimbrel_settings")}) {
        SettingsStore s(folder);
        EXPECT_FALSE(s.Set("ContentDirectory", "/lw")) << folder;
        EXPECT_FALSE(s.LastError().empty());
        EXPECT_EQ(s.Get("ContentDirectory"), "/lw");
        EXPECT_FALSE(s.Set("Other", "2"));
        EXPECT_EQ(s.Get("ContentDirectory"), "/lw");
    }
}

TEST_F(SettingsStoreTest, ReplacedFileIsSeenOnReload)
{
    SettingsStore a(dir), b(dir);
    ASSERT_TRUE(a.Set("ProjectsDirectory", "/p/one.prj"));
    EXPECT_EQ(b.Get("ProjectsDirectory"), "");
    EXPECT_TRUE(b.Reload());
    EXPECT_EQ(b.Get("ProjectsDirectory"), "/p/one.prj");
}

}  // namespace
}  // namespace nimbrel
