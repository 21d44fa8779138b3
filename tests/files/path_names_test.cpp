// The path helpers with both separators: relative and absolute forms, the file name part.
#include "files/path_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

// A fresh folder that goes with the test.
struct TempDir {
    fs::path path = test::NewTempFolder("nimbrel_paths");
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string str() const { return path.string(); }
};

TEST(PathNames, MakeRelative)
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

TEST(PathNames, MakeAbsoluteWithWindowsStyleBase)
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

TEST(PathNames, MakeAbsoluteOnRealDirectories)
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
    EXPECT_TRUE(MakeAbsolute(p, (content.path / "missing").string()));
    EXPECT_EQ(p, (cwd / "Scenes/s.lws").string());
    EXPECT_EQ(fs::current_path(), cwd);
}

TEST(PathNames, FileNamePart)
{
    for (const char* path : {"C:\\Projects\\demo.prj", "C:demo.prj", "demo.prj", "/home/u/demo.prj"})
        EXPECT_EQ(FileNamePart(path), "demo.prj") << path;
    EXPECT_EQ(FileNamePart("C:\\Projects\\"), "");
}

}  // namespace
}  // namespace nimbrel
