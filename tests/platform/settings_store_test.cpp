// SettingsStore: persistence across store objects, any characters in values, and folders
// that cannot be written.
#include "platform/settings/settings_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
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

TEST_F(SettingsStoreTest, ALinkPlantedAtTheTemporarysNameIsNotFollowed)
{
    // Links at the names the temporary file would take, each pointing at a file of the user's.
    fs::create_directories(dir);
    std::ofstream(dir / "victim") << "keep me";
    for (int n = 1; n <= 1000; ++n)
        fs::create_symlink(dir / "victim",
                           dir / ("settings.tmp." + std::to_string(::getpid()) + "." + std::to_string(n)));
    SettingsStore s(dir);
    EXPECT_FALSE(s.Set("ContentDirectory", "/lw"));
    EXPECT_NE(s.LastError().find("File exists"), std::string::npos) << s.LastError();
    std::ifstream in(dir / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
    EXPECT_FALSE(fs::exists(dir / "settings"));
}

TEST_F(SettingsStoreTest, ReplacedFileIsSeenOnReload)
{
    SettingsStore a(dir), b(dir);
    ASSERT_TRUE(a.Set("ProjectsDirectory", "/p/one.prj"));
    EXPECT_EQ(b.Get("ProjectsDirectory"), "");
    EXPECT_TRUE(b.Reload());
    EXPECT_EQ(b.Get("ProjectsDirectory"), "/p/one.prj");
}


// Sets (or with null unsets) an environment variable for the scope, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(SettingsStoreTest, TheUsersFolderFollowsTheConfigurationVariables)
{
    const std::string config = (dir / "config").string(), home = (dir / "home").string();
    const struct {
        const char* what;
        const char* xdg;
        const char* home;
        fs::path folder;
    } cases[] = {
        {"XDG_CONFIG_HOME first", config.c_str(), home.c_str(), dir / "config" / "Orrimax" / "Nimbrel"},
        {"else HOME/.config", nullptr, home.c_str(), dir / "home" / ".config" / "Orrimax" / "Nimbrel"},
        {"an empty XDG_CONFIG_HOME is unset", "", home.c_str(), dir / "home" / ".config" / "Orrimax" / "Nimbrel"},
        {"a relative XDG_CONFIG_HOME is ignored", "rel/config", home.c_str(),
         dir / "home" / ".config" / "Orrimax" / "Nimbrel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv h("HOME", c.home);
        EXPECT_EQ(SettingsStore::DefaultFolder(), c.folder);
    }
    // Without HOME the home directory comes from the user database.
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv h("HOME", nullptr);
    const fs::path folder = SettingsStore::DefaultFolder();
    EXPECT_TRUE(folder.empty() || folder.filename() == "Nimbrel") << folder;
}

TEST_F(SettingsStoreTest, AStoreWithoutAFolderStaysInMemory)
{
    // Run in an empty folder: a store that fell back on a relative "settings" file would show.
    fs::create_directories(dir);
    const fs::path previous = fs::current_path();
    fs::current_path(dir);
    {
        SettingsStore s{fs::path()};
        EXPECT_TRUE(s.InMemory());
        EXPECT_TRUE(s.Set("ProjectsDirectory", "/p/one.prj"));
        EXPECT_TRUE(s.Reload());
        EXPECT_EQ(s.Get("ProjectsDirectory"), "/p/one.prj");
    }
    fs::current_path(previous);
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace nimbrel
