// The editor on a real X server (run by .ci/run under Xvfb with NIMBREL_X11_SMOKE=1; skipped
// otherwise): `nimbrel edit` opens its window, which shows exactly the program's own
// --screenshot picture; xdotool clicks, types and drags in the preview (every move counted,
// the first one and one far past the window's edge too), and Ctrl+Z takes the drag back; the
// cursor comes back where a drag began; recording begins without a question when no motion file
// is there; Play moves the Frame field; keys still reach the window after a drop-down list
// closed; "Project..." and "View..." open their dialogs and Escape closes them; Close asks
// about the unsaved changes and ends the program with status 0. "Bake..." shows a progress window
// that paints while the frames are made and takes the click on Cancel, after which the output
// folder holds what it held before.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "shell/main_dialog.h"
#include "files/png_file.h"
#include "platform/gfx/png_io.h"
#include "platform/ui/ui_types.h"
#include "editor/camera_page.h"
#include "resources/camera_page.h"
#include "resources/bake_progress.h"
#include "resources/main_dialog.h"
#include "shell/main_window.h"

extern char** environ;

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    return out;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The whole screen through xwd, as an image.
bool GrabScreen(const fs::path& file, CImage& image)
{
    if (std::system(("xwd -root -silent -out '" + file.string() + "'").c_str()) != 0) return false;
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), {});
    if (d.size() < 100) return false;
    const auto be = [&](size_t at) {
        return (uint32_t{d[at]} << 24) | (uint32_t{d[at + 1]} << 16) | (uint32_t{d[at + 2]} << 8) | d[at + 3];
    };
    const uint32_t headerSize = be(0), width = be(16), height = be(20), byteOrder = be(28), bits = be(44), line = be(48),
                   ncolours = be(76);
    const size_t bytes = bits / 8;
    const size_t offset = size_t{headerSize} + size_t{ncolours} * 12;
    if ((bytes != 3 && bytes != 4) || offset + size_t{line} * height > d.size() || !image.Create(int(width), int(height)))
        return false;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &d[offset + size_t{y} * line + size_t{x} * bytes];
            const uint32_t v = byteOrder == 0 ? (p[0] | (p[1] << 8) | (p[2] << 16)) : ((p[bytes - 3] << 16) | (p[bytes - 2] << 8) | p[bytes - 1]);
            image.SetPixel(int(x), int(y), MakeRGB((v >> 16) & 255, (v >> 8) & 255, v & 255));
        }
    return true;
}

long Differences(const CImage& screen, const Rect& region, const CImage& other, Point at)
{
    long n = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
            if (RGBOf(screen.GetPixel(x, y)) != RGBOf(other.GetPixel(x - region.left + at.x, y - region.top + at.y))) ++n;
    return n;
}

// A control's rectangle in the main window, from the templates (scale 1).
Rect ControlRect(const DialogTemplate& t, int id, Point origin = {0, 0})
{
    for (const ControlTemplate& c : t.controls)
        if (c.id == id) return DluToPixels(Rect{c.x, c.y, c.x + c.cx, c.y + c.cy}).Offset(origin.x, origin.y);
    return {};
}

Point Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class X11Smoke : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* on = std::getenv("NIMBREL_X11_SMOKE");
        if (!on || std::string(on) != "1" || !std::getenv("DISPLAY")) GTEST_SKIP() << "set NIMBREL_X11_SMOKE=1 and DISPLAY";
        folder = fs::temp_directory_path() / ("nimbrel-x11-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "OBJECTS");
    }
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        // NIMBREL_X11_KEEP=1 keeps the screen grabs and the programs' output for a look.
        const char* keep = std::getenv("NIMBREL_X11_KEEP");
        std::error_code ec;
        if (keep && std::string(keep) == "1") std::fprintf(stderr, "kept %s\n", folder.c_str());
        else fs::remove_all(folder, ec);
    }
    // The program's own picture of the freshly opened editor (--screenshot).
    bool OwnPicture(CImage& picture) const
    {
        const fs::path own = folder / "own.png";
        std::string command = std::string(NIMBREL_TOOL) + " edit --quiet --screenshot '" + own.string() + "'";
        for (const std::string& a : Common()) command += " '" + a + "'";
        return std::system(command.c_str()) == 0 && ReadPng(own.string(), picture);
    }
    std::vector<std::string> Common() const
    {
        return {"--settings", (folder / "settings").string(), "--content", folder.string(), "--scale", "1"};
    }
    bool Start(const std::string& project = {})
    {
        std::vector<std::string> args{NIMBREL_TOOL, "edit"};
        if (!project.empty()) args.push_back(project);
        for (const std::string& a : Common()) args.push_back(a);
        return Spawn(args);
    }
    // Starts the program args[0] (found on PATH) with its standard output in `output`.
    bool Spawn(std::vector<std::string> args, const fs::path& output = "/dev/null")
    {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool ok = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        return ok;
    }
    // Waits up to `tenths` tenths of a second for the program to end; its exit status, or -1.
    int WaitForEnd(int tenths)
    {
        int status = -1;
        for (int i = 0; i < tenths && pid > 0; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) pid = -1;
            else Pause(100);
        }
        return pid == -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Waits for the editor's window (or another, by the pattern of its title) and reads where
    // it is.
    bool FindWindow(const std::string& title = "Nimbrel Create$", int tenths = 100)
    {
        for (int i = 0; i < tenths; ++i) {
            std::istringstream ids(Output("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null"));
            if (ids >> windowId) {
                std::istringstream shell(Output("xdotool getwindowgeometry --shell " + windowId));
                std::string line;
                while (std::getline(shell, line)) {
                    if (line.rfind("X=", 0) == 0) origin.x = std::stoi(line.substr(2));
                    if (line.rfind("Y=", 0) == 0) origin.y = std::stoi(line.substr(2));
                }
                return true;
            }
            Pause(100);
        }
        return false;
    }
    // Whether a visible window with exactly this title is there, waiting up to five seconds
    // for it to come (or, with `shown` false, to go).
    bool WaitForTitle(const std::string& title, bool shown)
    {
        for (int i = 0; i < 50; ++i) {
            const bool there = !Output("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null").empty();
            if (there == shown) return true;
            Pause(100);
        }
        return false;
    }
    void Click(Point client) { Xdo("mousemove " + Screen(client) + " click 1"); }
    void Xdo(const std::string& args) { ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args; }
    std::string Screen(Point client) const
    {
        return std::to_string(origin.x + client.x) + " " + std::to_string(origin.y + client.y);
    }
    Rect OnScreen(const Rect& r) const { return r.Offset(origin.x, origin.y); }

    fs::path folder;
    pid_t pid = -1;
    std::string windowId;
    Point origin;
};

TEST_F(X11Smoke, TheWindowShowsItsOwnPictureAndTakesInput)
{
    const DialogTemplate& main = resources::kMainDialog;
    CImage picture;
    ASSERT_TRUE(OwnPicture(picture));

    Xdo("mousemove 0 0");  // no tool tip in the way
    ASSERT_TRUE(Start());
    ASSERT_TRUE(FindWindow());
    Pause(800);
    CImage screen;
    ASSERT_TRUE(GrabScreen(folder / "s1.xwd", screen));
    const Rect whole = OnScreen({0, 0, picture.Width(), picture.Height()});
    EXPECT_EQ(Differences(screen, whole, picture, {0, 0}), 0) << "the window is not the program's own picture";
    WritePng((folder / "s1.png").string(), screen);

    // Type a name into the Camera page: the Active Instance list shows it.
    const Rect pageArea = ControlRect(main, CMainDialog::kIdPageArea).Deflate(1, 1);
    const Rect name = ControlRect(resources::kCameraPage, CCameraPage::kIdName, pageArea.TopLeft());
    const Rect instance = ControlRect(main, CMainDialog::kIdActiveInstance);
    Click(Centre(name));
    Xdo("key ctrl+a");
    Xdo("type Smoke");
    Xdo("key Tab");
    Pause(300);
    CImage typed;
    ASSERT_TRUE(GrabScreen(folder / "s2.xwd", typed));
    EXPECT_GT(Differences(typed, OnScreen(instance), picture, instance.TopLeft()), 20) << "the name did not arrive";

    // A drag in the preview moves the camera (the X field changes) and puts the cursor back.
    const Rect preview = ControlRect(main, CMainDialog::kIdPreview);
    const Rect fieldX = ControlRect(resources::kCameraPage, CCameraPage::kIdPositionX, pageArea.TopLeft());
    // Every move counts, the first one too, and a jump far past the window's edge is not cut
    // short: 50 + 350 - 300 pixels to the right move the camera by 1 m, as the program's own
    // picture of a camera at x = 1 m shows.
    Xdo("mousemove " + Screen(Centre(preview)) + " mousedown 1");
    Pause(100);
    for (int move : {50, 350, -300}) {
        Xdo("mousemove_relative -- " + std::to_string(move) + " 0");
        Pause(100);
    }
    Xdo("mouseup 1");
    Pause(300);
    const std::string location = Output("xdotool getmouselocation --shell");
    EXPECT_NE(location.find("X=" + std::to_string(origin.x + Centre(preview).x) + "\n"), std::string::npos) << location;
    CImage dragged;
    ASSERT_TRUE(GrabScreen(folder / "s3.xwd", dragged));
    EXPECT_GT(Differences(dragged, OnScreen(fieldX), picture, fieldX.TopLeft()), 5) << "the drag changed nothing";
    {
        const fs::path moved = folder / "moved.prj";
        ASSERT_EQ(std::system((std::string(NIMBREL_TOOL) + " new --quiet '" + moved.string() + "'").c_str()), 0);
        std::ifstream in(moved);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const size_t at = text.find("Position (0 1 -5)");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 17, "Position (1 1 -5)");
        std::ofstream(moved) << text;
        std::string command = std::string(NIMBREL_TOOL) + " edit '" + moved.string() + "' --quiet --screenshot '" +
                              (folder / "moved.png").string() + "'";
        for (const std::string& a : Common()) command += " '" + a + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        CImage expected;
        ASSERT_TRUE(ReadPng((folder / "moved.png").string(), expected));
        // The field has the focus there: its caret's column is left out.
        const Rect digits{fieldX.left + 5, fieldX.top, fieldX.right, fieldX.bottom};
        EXPECT_EQ(Differences(dragged, OnScreen(digits), expected, digits.TopLeft()), 0)
            << "the drag did not move the camera by exactly 100 pixels' worth";
    }

    // Ctrl+Z takes the whole drag back: the preview shows its picture from before it.
    Xdo("key ctrl+z");
    Pause(300);
    CImage undone;
    ASSERT_TRUE(GrabScreen(folder / "s3z.xwd", undone));
    EXPECT_GT(Differences(dragged, OnScreen(preview), typed, OnScreen(preview).TopLeft()), 20) << "the drag moved nothing";
    EXPECT_EQ(Differences(undone, OnScreen(preview), typed, OnScreen(preview).TopLeft()), 0)
        << "Ctrl+Z did not bring back the picture from before the drag";

    // Record asks nothing when no motion file is there yet, and makes the output folder.
    Click(Centre(ControlRect(main, CMainDialog::kIdRecord)));
    Pause(400);
    Click(Centre(name));
    Xdo("key ctrl+a");
    Xdo("type Again");
    Xdo("key Tab");
    Pause(300);
    CImage again;
    ASSERT_TRUE(GrabScreen(folder / "s4.xwd", again));
    EXPECT_GT(Differences(again, OnScreen(instance), typed, OnScreen(instance).TopLeft()), 20)
        << "keys went nowhere after recording began";
    // The recording runs: its motion file is written beside its name until the recording ends.
    bool recording = false;
    for (const auto& entry : fs::directory_iterator(folder / "OBJECTS"))
        recording = recording || entry.path().filename().string().rfind("NBGROUP.nbm", 0) == 0;
    EXPECT_TRUE(recording);

    // Play moves the Frame field on.
    const Rect frame = ControlRect(main, CMainDialog::kIdFrame);
    Click(Centre(ControlRect(main, CMainDialog::kIdPlay)));
    Pause(200);
    CImage first, later;
    ASSERT_TRUE(GrabScreen(folder / "s5.xwd", first));
    Pause(600);
    ASSERT_TRUE(GrabScreen(folder / "s6.xwd", later));
    EXPECT_GT(Differences(later, OnScreen(frame), first, OnScreen(frame).TopLeft()), 5) << "the frame did not move";

    // The item type list drops down as a window of its own; a click on an entry chooses it.
    const Rect types = ControlRect(main, CMainDialog::kIdItemType);
    Click(Centre(types));
    Pause(300);
    const int rowHeight = kLineHeight;
    Click({types.left + 10, types.bottom + 1 + rowHeight + rowHeight / 2});  // the second entry
    Pause(300);
    CImage chosen;
    ASSERT_TRUE(GrabScreen(folder / "s7.xwd", chosen));
    EXPECT_GT(Differences(chosen, OnScreen(instance), later, OnScreen(instance).TopLeft()), 20)
        << "choosing another item type did not change the instances";
    // The keys reach the editor after the list closed: Down chooses the next type.
    Xdo("key Down");
    Pause(300);
    CImage next;
    ASSERT_TRUE(GrabScreen(folder / "s7b.xwd", next));
    EXPECT_GT(Differences(next, OnScreen(instance), chosen, OnScreen(instance).TopLeft()), 20)
        << "keys went nowhere after the drop-down list closed";

    // "Project..." and "View..." open their dialogs over the editor; Escape closes each.
    for (const auto& [button, title] : {std::pair{CMainDialog::kIdProject, "Project Options"},
                                        std::pair{CMainDialog::kIdView, "Viewing Preferences"}}) {
        Click(Centre(ControlRect(main, button)));
        EXPECT_TRUE(WaitForTitle(title, true)) << title << " did not open";
        Pause(200);
        Xdo("key Escape");
        EXPECT_TRUE(WaitForTitle(title, false)) << title << " did not close";
        Pause(200);
    }

    // Close asks about the unsaved changes; "No" (Tab from "Yes", then Return) ends the
    // program normally.
    Click(Centre(ControlRect(main, CMainDialog::kIdClose)));
    Pause(400);
    Xdo("key Tab");
    Xdo("key Return");
    int status = -1;
    for (int i = 0; i < 50 && pid > 0; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) pid = -1;
        else Pause(100);
    }
    ASSERT_EQ(pid, -1) << "the editor did not close";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The recording ended with the close, and only then its motion file took its name.
    EXPECT_TRUE(fs::exists(folder / "OBJECTS" / "NBGROUP.nbm"));
}

// The Windows module under wine, loaded by the Windows host (nimbrel-host.exe) as the host
// loads it: its window shows exactly the Linux program's own picture, a typed name reaches the
// page, Close ends the activation with OK and the playback plug-in is told; the second
// activation shows the project the first left; then the host shuts the module down and ends.
// Runs when NIMBREL_WINE_HOST names the Windows build's folder (with wine's prefix made).
TEST_F(X11Smoke, TheWindowsModuleUnderWineShowsTheSamePictureAndTakesInput)
{
    const char* windows = std::getenv("NIMBREL_WINE_HOST");
    if (!windows || !*windows) GTEST_SKIP() << "set NIMBREL_WINE_HOST to the Windows build's folder";
    const fs::path host = fs::path(windows) / "nimbrel-host.exe";
    ASSERT_TRUE(fs::exists(host)) << host;
    const DialogTemplate& main = resources::kMainDialog;
    CImage picture;
    ASSERT_TRUE(OwnPicture(picture));

    // wine names our folders on its Z: drive.
    const auto winpath = [](const fs::path& p) {
        std::string s = "Z:" + p.string();
        for (char& c : s)
            if (c == '/') c = '\\';
        return s;
    };
    Xdo("mousemove 0 0");
    const fs::path said = folder / "host.out";
    ASSERT_TRUE(Spawn({"wine", host.string(), "--settings", winpath(folder / "wine-settings"), "--content",
                       winpath(folder), "--scale", "1", "--activations", "2"},
                      said));
    // The editor's window, by its title ("untitled - Nimbrel Create"); its questions are
    // "Nimbrel Create" alone.
    const std::string editorTitle = " - Nimbrel Create$";
    ASSERT_TRUE(FindWindow(editorTitle, 600)) << "the module's window did not show";
    Pause(1500);
    CImage screen;
    ASSERT_TRUE(GrabScreen(folder / "w1.xwd", screen));
    const Rect whole = OnScreen({0, 0, picture.Width(), picture.Height()});
    EXPECT_EQ(Differences(screen, whole, picture, {0, 0}), 0) << "the Windows window is not the Linux picture";

    const Rect pageArea = ControlRect(main, CMainDialog::kIdPageArea).Deflate(1, 1);
    const Rect name = ControlRect(resources::kCameraPage, CCameraPage::kIdName, pageArea.TopLeft());
    const Rect instance = ControlRect(main, CMainDialog::kIdActiveInstance);
    Click(Centre(name));
    Pause(200);
    Xdo("key ctrl+a");
    Xdo("type Smoke");
    Xdo("key Tab");
    Pause(500);
    CImage typed;
    ASSERT_TRUE(GrabScreen(folder / "w2.xwd", typed));
    EXPECT_GT(Differences(typed, OnScreen(instance), picture, instance.TopLeft()), 20) << "the name did not arrive";

    // Close asks about the unsaved change; "No" ends the first activation with OK.
    const auto close = [&] {
        Click(Centre(ControlRect(main, CMainDialog::kIdClose)));
        Pause(800);
        Xdo("key Tab");
        Xdo("key Return");
    };
    const std::string first = windowId;
    close();
    // The second activation: a window of its own, showing the project the first left.
    for (int i = 0; i < 300 && windowId == first; ++i) {
        Pause(100);
        ASSERT_TRUE(FindWindow(editorTitle, 300)) << "the second activation showed no window";
    }
    ASSERT_NE(windowId, first) << "the first activation's window did not close";
    Pause(1500);
    CImage again;
    ASSERT_TRUE(GrabScreen(folder / "w3.xwd", again));
    EXPECT_EQ(Differences(again, OnScreen(instance), typed, OnScreen(instance).TopLeft()), 0)
        << "the second activation lost the name typed in the first";
    close();
    EXPECT_EQ(WaitForEnd(300), 0) << "the host did not end normally";
    std::ifstream in(said);
    const std::string out((std::istreambuf_iterator<char>(in)), {});
    size_t told = 0;
    for (size_t at = out.find("playback plug-in was told"); at != std::string::npos;
         at = out.find("playback plug-in was told", at + 1))
        ++told;
    EXPECT_EQ(told, 2u) << out;
}

// "Bake..." on a real display: its progress window paints while the frames are made and takes
// the click on Cancel; the Messages dialog tells of it, and the output folder keeps what it had.
TEST_F(X11Smoke, TheBakeWindowPaintsWhileItRunsAndTakesCancel)
{
    const fs::path out = folder / "bake";
    fs::create_directories(out);
    std::ofstream(out / "Sparks.nbm") << "an earlier motion file";
    // A long bake: many substeps to every frame.
    std::ifstream in(NIMBREL_SOURCE_DIR "/examples/sparks_and_mist.prj");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"DataPath \"out/\"", "DataPath \"" + out.string() + "/\""},
                                   {"OverSampling 2", "OverSampling 400"},
                                   {"StopFrame 48", "StopFrame 3000"}}) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    std::ofstream(folder / "long.prj") << text;

    Xdo("mousemove 0 0");
    ASSERT_TRUE(Start((folder / "long.prj").string()));
    ASSERT_TRUE(FindWindow());
    Pause(800);
    Click(Centre(ControlRect(resources::kMainDialog, CMainWindow::kIdBake)));
    Pause(400);
    Xdo("key Return");  // Yes: record over the earlier motion file
    ASSERT_TRUE(FindWindow("^Baking$")) << "the progress window did not open";
    Pause(300);
    const Rect bar = OnScreen(ControlRect(resources::kBakeProgress, resources::kBakeProgressBar));
    CImage early, later;
    ASSERT_TRUE(GrabScreen(folder / "b1.xwd", early));
    Pause(1000);
    ASSERT_TRUE(GrabScreen(folder / "b2.xwd", later));
    EXPECT_GT(Differences(later, bar, early, bar.TopLeft()), 0) << "the bar was not painted again while the bake ran";
    Click(Centre(ControlRect(resources::kBakeProgress, kIdCancel)));
    EXPECT_TRUE(WaitForTitle("Baking", false)) << "Cancel did not stop the bake";
    EXPECT_TRUE(WaitForTitle("Messages", true)) << "the outcome was not shown";
    Xdo("key Return");
    EXPECT_TRUE(WaitForTitle("Messages", false));

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Sparks.nbm"});
    std::ifstream kept(out / "Sparks.nbm");
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(kept)), {}) == "an earlier motion file")
        << "the earlier motion file was replaced";
}

}  // namespace
