// The desktop viewer: xdg-open is looked up on PATH and gets the file as one argument, with no
// shell between; without one the failure says so.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ui/desktop_viewer.h"
#include "support/bytes.h"
#include "support/temp_folder.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

// Sets PATH for the test's lifetime.
class PathScope {
public:
    explicit PathScope(const std::string& path) : old_(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", path.c_str(), 1);
    }
    ~PathScope() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

TEST(DesktopViewer, GivesTheFileAsOneArgumentOrSaysThereIsNoViewer)
{
    const fs::path folder = test::NewTempFolder("viewer");
    const fs::path bin = folder / "bin";
    fs::create_directories(bin);
    const fs::path got = folder / "got";
    // A stand-in viewer that writes its argument count and arguments.
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << got.string() << ".tmp'\nmv '" << got.string()
               << ".tmp' '" << got.string() << "'\n";
    }
    chmod((bin / "xdg-open").c_str(), 0755);
    const std::string file = (folder / "a guide; echo hacked.html").string();
    std::string error;
    {
        PathScope path("/nonexistent:" + bin.string() + ":/usr/bin:/bin");
        ASSERT_TRUE(OpenWithDesktopViewer(file, error)) << error;
    }
    for (int i = 0; i < 200 && !fs::exists(got); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test::ReadAll(got), "1\n" + file + "\n");

    {
        PathScope path((folder / "empty").string());
        EXPECT_FALSE(OpenWithDesktopViewer(file, error));
    }
    EXPECT_NE(error.find("xdg-open"), std::string::npos) << error;
    fs::remove_all(folder);
}

}  // namespace
