// Directories: the path helpers with both separators, and the remembered values with their
// derivation from the content directory.
#include "project/directories.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/layout/stand_in_host.h"
#include "platform/settings/settings_store.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir()
    {
        static int n = 0;
        path_ = fs::temp_directory_path() / ("nimbrel_dirs_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        fs::create_directories(path_);
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

TEST(DirectoriesTest, MakeRelative)
{
    struct Case {
        const char* path;
        const char* base;
        const char* result;
    };
    const Case cases[] = {
        {"C:\\Content\\Objects\\a.lwo", "C:\\Content", "Objects\\a.lwo"},
        {"C:\\Content\\Objects\\a.lwo", "C:\\Content\\", "Objects\\a.lwo"},
        {"C:\\Content\\Objects\\a.lwo", "D:\\Other", "C:\\Content\\Objects\\a.lwo"},
        {"/home/u/content/Objects/a.lwo", "/home/u/content", "Objects/a.lwo"},
        {"/home/u/content/Objects/a.lwo", "/home/u/content/", "Objects/a.lwo"},
        {"/home/u/contents/a.lwo", "/home/u/content", "/home/u/contents/a.lwo"},
        // Only a leading match counts.
        {"/backup/home/u/content/a.lwo", "/home/u/content", "/backup/home/u/content/a.lwo"},
        {"/a/b.lwo", "", "/a/b.lwo"},
        {"C:\\Content/Objects/a.lwo", "C:\\Content", "Objects/a.lwo"},
    };
    for (const Case& c : cases) EXPECT_EQ(MakeRelative(c.path, c.base), c.result) << c.path << " | " << c.base;
}

TEST(DirectoriesTest, MakeAbsoluteWithWindowsStyleBase)
{
    std::string p = "Objects\\..\\Scenes";
    EXPECT_TRUE(MakeAbsolute(p, "C:\\Content"));
    EXPECT_EQ(p, "C:\\Content\\Scenes");
    p = "E:\\x";
    EXPECT_TRUE(MakeAbsolute(p, "C:\\Content"));
    EXPECT_EQ(p, "E:\\x");
    p = "";
    EXPECT_FALSE(MakeAbsolute(p, "C:\\Content"));
}

TEST(DirectoriesTest, MakeAbsoluteOnRealDirectories)
{
    TempDir content;
    const fs::path cwd = fs::current_path();
    std::string p = "Objects/../Scenes";
    EXPECT_TRUE(MakeAbsolute(p, content.str()));
    EXPECT_EQ(p, content.str() + "/Scenes");
    p = "./a/./b/../../c.lwo";
    EXPECT_TRUE(MakeAbsolute(p, content.str() + "/"));
    EXPECT_EQ(p, content.str() + "/c.lwo");
    p = "Objects\\..\\Scenes";  // backslashes in the path follow the base's separator
    EXPECT_TRUE(MakeAbsolute(p, content.str()));
    EXPECT_EQ(p, content.str() + "/Scenes");
    p = "/x/y/../z";
    EXPECT_TRUE(MakeAbsolute(p, content.str()));
    EXPECT_EQ(p, "/x/z");
    // A base that is not a directory: relative to the working directory, which stays.
    p = "Scenes/s.lws";
    EXPECT_TRUE(MakeAbsolute(p, (content.path() / "missing").string()));
    EXPECT_EQ(p, (cwd / "Scenes/s.lws").string());
    EXPECT_EQ(fs::current_path(), cwd);
}

TEST(DirectoriesTest, FileNamePart)
{
    for (const char* path : {"C:\\Projects\\demo.prj", "C:demo.prj", "demo.prj", "/home/u/demo.prj"})
        EXPECT_EQ(FileNamePart(path), "demo.prj") << path;
    EXPECT_EQ(FileNamePart("C:\\Projects\\"), "");
}

class DirectoriesSettingsTest : public ::testing::Test {
protected:
    TempDir settingsDir;
    SettingsStore store{settingsDir.path()};
    Directories dirs{store};
};

TEST_F(DirectoriesSettingsTest, EmptyValuesAreDerivedAndWrittenBack)
{
    struct Case {
        std::string content, objects, scenes, help;
    };
    TempDir real;
    const Case cases[] = {
        {"C:\\LW", "C:\\LW\\OBJECTS\\", "C:\\LW\\SCENES\\", "C:\\LW\\OnLineDocs\\NBLite\\NBCreateLite.hlp"},
        {"C:\\LW\\", "C:\\LW\\OBJECTS\\", "C:\\LW\\SCENES\\", "C:\\LW\\OnLineDocs\\NBLite\\NBCreateLite.hlp"},
        {real.str(), real.str() + "/OBJECTS/", real.str() + "/SCENES/", real.str() + "/OnLineDocs/NBLite/NBCreateLite.hlp"},
    };
    for (const Case& c : cases) {
        TempDir folder;
        SettingsStore s(folder.path());
        Directories d(s);
        ASSERT_TRUE(d.SetContentDirectory(c.content));
        EXPECT_EQ(d.ObjectsDirectory(), c.objects);
        EXPECT_EQ(d.EffectsDirectory(), c.objects);
        EXPECT_EQ(d.ScenesDirectory(), c.scenes);
        EXPECT_EQ(d.ProjectsDirectory(), c.content);
        EXPECT_EQ(d.UpdateHelpFile(), c.help);
        SettingsStore reread(folder.path());
        EXPECT_EQ(reread.Get("ObjectsDirectory"), c.objects);
        EXPECT_EQ(reread.Get("EffectsDirectory"), c.objects);
        EXPECT_EQ(reread.Get("ScenesDirectory"), c.scenes);
        EXPECT_EQ(reread.Get("ProjectsDirectory"), c.content);
    }
}

TEST_F(DirectoriesSettingsTest, StoredValuesWinAndNoContentDerivesNothing)
{
    EXPECT_EQ(dirs.ObjectsDirectory(), "");  // not the root's OBJECTS folder
    EXPECT_EQ(dirs.UpdateHelpFile(), "");
    EXPECT_FALSE(store.Has("ObjectsDirectory"));

    dirs.SetContentDirectory("/lw");
    dirs.SetEffectsDirectory("/out/");
    dirs.SetScenesDirectory("/lw/SCENES/last.lws");
    EXPECT_EQ(dirs.EffectsDirectory(), "/out/");
    EXPECT_EQ(dirs.ScenesDirectory(), "/lw/SCENES/last.lws");
    EXPECT_EQ(dirs.ObjectsDirectory(), "/lw/OBJECTS/");
}

TEST_F(DirectoriesSettingsTest, ContentDirectoryComesFromTheHostWhenOffered)
{
    dirs.SetContentDirectory("/remembered");
    {
        CStandInHost host;
        host.SetContentDirectory("/from/host");
        host.Install();
        EXPECT_EQ(dirs.ContentDirectory(), "/from/host");
        EXPECT_EQ(dirs.CurrentContentDirectory(), "/from/host");
        EXPECT_EQ(SettingsStore(settingsDir.path()).Get("ContentDirectory"), "/from/host");
        host.SetOffersDirectoryInfo(false);
        host.SetContentDirectory("/ignored");
        EXPECT_EQ(dirs.ContentDirectory(), "/from/host");
    }
    EXPECT_EQ(dirs.ContentDirectory(), "/from/host");  // no host: the remembered value
    EXPECT_EQ(dirs.RelativeToContent("/from/host/Objects/a.lwo"), "Objects/a.lwo");
}

}  // namespace
}  // namespace nimbrel
