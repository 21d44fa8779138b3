// Directories: the remembered values with their derivation from the content directory.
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
