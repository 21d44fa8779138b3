// win32_checks: the Windows forms of the platform, checked where they run (under wine from
// tests/win32/run_under_wine.sh): the atomic file, the settings folder and its saving, the
// host windows' disabling, PNG files over zlib and the glyph table's fonts. Prints "ok NAME"
// or "FAIL NAME: WHY" per check; the exit status is the number of failures.
// Usage: win32_checks WORKDIR [PICTURE.png]: an empty folder it may fill, and a PNG file written
// by libpng on Linux, which must read as the same picture after a round trip through ours.
#include <windows.h>

#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "platform/display/win32_host_windows.h"
#include "platform/gfx/font.h"
#include "platform/gfx/png_io.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/messages.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

fs::path g_dir;
std::string g_picture;  // a PNG file written by libpng, when given

std::string Utf8(const fs::path& p)
{
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Names of the temporary files left in the work folder.
std::string Leftovers()
{
    std::string out;
    for (const auto& e : fs::directory_iterator(g_dir))
        if (Utf8(e.path().filename()).find(".part-") != std::string::npos) out += Utf8(e.path().filename()) + " ";
    return out;
}

// A failed check's reason, empty when it holds.
using Check = std::function<std::string()>;

std::string Expect(bool ok, const std::string& why) { return ok ? std::string() : why; }

const std::vector<std::pair<const char*, Check>> kChecks = {
    {"atomic file: a new file, then its replacement, leave no temporary",
     [] {
         const std::string path = Utf8(g_dir / "new.bin");
         std::string reason;
         if (!WriteWholeFile(path, "first", &reason)) return "first write: " + reason;
         if (!WriteWholeFile(path, "second, longer", &reason)) return "replacement: " + reason;
         if (Read(PathOf(path)) != "second, longer") return "content " + Read(PathOf(path));
         return Expect(Leftovers().empty(), "left " + Leftovers());
     }},
    {"atomic file: a discarded or failed file keeps the old one",
     [] {
         const fs::path path = g_dir / "kept.bin";
         Put(path, "old");
         {
             CAtomicFile file;
             if (!file.Open(Utf8(path))) return "open: " + file.Reason();
             file.Write("new bytes");
             file.Discard();
         }
         {
             CAtomicFile file;
             if (!file.Open(Utf8(path))) return "open: " + file.Reason();
             file.Write("never committed");
         }  // destroyed without Commit
         if (Read(path) != "old") return "content " + Read(path);
         return Expect(Leftovers().empty(), "left " + Leftovers());
     }},
    {"atomic file: seeking back patches the bytes written",
     [] {
         const fs::path path = g_dir / "patched.bin";
         CAtomicFile file;
         if (!file.Open(Utf8(path))) return "open: " + file.Reason();
         file.Stream() << "SIZE????body";
         file.Stream().seekp(4);
         file.Stream() << "0008";
         file.Stream().seekp(0, std::ios::end);
         file.Stream() << "!";
         if (!file.Commit()) return "commit: " + file.Reason();
         return Expect(Read(path) == "SIZE0008body!", "content " + Read(path));
     }},
    {"atomic file: failures name the system's reason",
     [] {
         std::string missing, folder;
         if (WriteWholeFile(Utf8(g_dir / "no such folder" / "x.bin"), "x", &missing)) return std::string("missing folder written");
         if (WriteWholeFile(Utf8(g_dir), "x", &folder)) return std::string("folder written over");
         // The system's own sentence, not a number or nothing.
         for (const std::string& r : {missing, folder})
             if (r.empty() || r.find("system error") != std::string::npos) return "reason '" + r + "'";
         return Expect(missing != folder, "one reason for both: " + missing);
     }},
    {"atomic file: a device is written in place",
     [] {
         for (const char* device : {"NUL", "nul.txt", "\\\\.\\NUL"}) {
             CAtomicFile file;
             if (!file.Open(device)) return std::string(device) + ": " + file.Reason();
             if (!file.InPlace()) return std::string(device) + " not in place";
             file.Write("discarded");
             if (!file.Commit()) return std::string(device) + " commit: " + file.Reason();
         }
         return Expect(Leftovers().empty(), "left " + Leftovers());
     }},
    {"atomic file: a batch replaces its files at the end, or none",
     [] {
         const fs::path a = g_dir / "batch-a", b = g_dir / "batch-b";
         Put(a, "old a");
         Put(b, "old b");
         {
             CCommitBatch batch;
             if (!WriteWholeFile(Utf8(a), "new a") || !WriteWholeFile(Utf8(b), "new b")) return std::string("write");
             if (Read(a) != "old a") return std::string("replaced before the end");
             batch.DiscardAll();
         }
         if (Read(a) != "old a" || Read(b) != "old b") return std::string("a discarded batch replaced files");
         {
             CCommitBatch batch;
             WriteWholeFile(Utf8(a), "new a");
             WriteWholeFile(Utf8(b), "new b");
             const auto failures = batch.CommitAll();
             if (!failures.empty()) return failures[0].path + ": " + failures[0].reason;
         }
         if (Read(a) != "new a" || Read(b) != "new b") return std::string("not replaced: ") + Read(a) + "/" + Read(b);
         return Expect(Leftovers().empty(), "left " + Leftovers());
     }},
    {"atomic file: a file joins the batch it is handed, not the one in force",
     [] {
         const fs::path a = g_dir / "handed-a", b = g_dir / "handed-b";
         Put(a, "old a");
         Put(b, "old b");
         CCommitBatch outer;
         {
             CCommitBatch inner;
             CAtomicFile held, now;
             if (!held.Open(Utf8(a)) || !held.Write("new a") || !held.Commit(&outer)) return "held: " + held.Reason();
             if (!now.Open(Utf8(b)) || !now.Write("new b") || !now.Commit(nullptr)) return "now: " + now.Reason();
             if (Read(b) != "new b") return std::string("a file without a batch waited");
             inner.CommitAll();
             if (Read(a) != "old a") return std::string("the batch in force took a file handed to another");
         }
         if (!outer.CommitAll().empty() || Read(a) != "new a") return std::string("the handed batch did not replace it");
         return Expect(Leftovers().empty(), "left " + Leftovers());
     }},
    {"atomic file: a name beyond the code page",
     [] {
         const std::string name = Utf8(g_dir) + "\\n\xC3\xA4rrisch \xE2\x82\xAC.txt";  // "närrisch €.txt"
         std::string reason;
         if (!WriteWholeFile(name, "umlaut", &reason)) return reason;
         return Expect(Read(PathOf(name)) == "umlaut", "not found by its name");
     }},
    {"settings: the folder is under the user's application data",
     [] {
         wchar_t appData[MAX_PATH] = {};
         if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
             return std::string("no application data folder");
         const fs::path folder = SettingsStore::DefaultFolder();
         return Expect(folder == fs::path(appData) / "Orrimax" / "Nimbrel", "folder " + Utf8(folder));
     }},
    {"settings: values are saved and read back",
     [] {
         const fs::path folder = g_dir / "settings folder";
         {
             SettingsStore store(folder);
             if (!store.Set("Last Project", "C:\\projects\\a=b.prj") || !store.Set("Place", "10 20"))
                 return "set: " + store.LastError();
             if (!store.Set("Place", "30 40")) return "replace: " + store.LastError();
         }
         SettingsStore again(folder);
         if (again.Get("Last Project") != "C:\\projects\\a=b.prj" || again.Get("Place") != "30 40")
             return "read back " + again.Get("Last Project") + " / " + again.Get("Place");
         for (const auto& e : fs::directory_iterator(folder))
             if (e.path().filename() != SettingsStore::kFileName) return "left " + Utf8(e.path().filename());
         return std::string();
     }},
    {"settings: a folder that cannot be made is reported",
     [] {
         Put(g_dir / "a file", "x");
         SettingsStore store(g_dir / "a file" / "below");
         if (store.Set("k", "v")) return std::string("saved under a file");
         return Expect(!store.LastError().empty() && store.Get("k") == "v", "error '" + store.LastError() + "'");
     }},
    {"host windows: the host's enabled windows are disabled and enabled again",
     [] {
         HINSTANCE instance = GetModuleHandleW(nullptr);
         for (const char* name : {"WMgrRequest", "WMgrBasic", "OtherClass"}) {
             WNDCLASSA wc{};
             wc.lpfnWndProc = DefWindowProcA;
             wc.hInstance = instance;
             wc.lpszClassName = name;
             RegisterClassA(&wc);
         }
         const auto make = [&](const char* cls) {
             return CreateWindowExA(0, cls, cls, WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, instance, nullptr);
         };
         HWND request = make("WMgrRequest"), basic = make("WMgrBasic"), other = make("OtherClass"),
              before = make("WMgrBasic");
         EnableWindow(before, FALSE);  // disabled by someone else already
         HostWindowList list = DisableHostWindows();
         std::string why;
         if (list.size() != 2) why = "disabled " + std::to_string(list.size());
         else if (IsWindowEnabled(request) || IsWindowEnabled(basic)) why = "still enabled";
         else if (!IsWindowEnabled(other)) why = "another class was disabled";
         EnableHostWindows(list);
         if (why.empty() && (!IsWindowEnabled(request) || !IsWindowEnabled(basic))) why = "not enabled again";
         if (why.empty() && IsWindowEnabled(before)) why = "a window disabled before was enabled";
         if (why.empty() && !list.empty()) why = "the list was kept";
         // The disabler over the same steps, and its destructor as the last enable.
         if (why.empty()) {
             {
                 CHostWindowsDisabler disabler;
                 disabler.Disable(GetCurrentThreadId());
                 disabler.Disable();  // a second call keeps one list
                 if (disabler.Disabled().size() != 2 || IsWindowEnabled(basic)) why = "the disabler did not disable";
             }
             if (why.empty() && (!IsWindowEnabled(request) || !IsWindowEnabled(basic)))
                 why = "the disabler left windows disabled";
         }
         for (HWND h : {request, basic, other, before}) DestroyWindow(h);
         return why;
     }},
    {"png: pictures round-trip through zlib in both forms and compressions",
     [] {
         CImage image(37, 23);
         for (int y = 0; y < image.Height(); ++y)
             for (int x = 0; x < image.Width(); ++x)
                 image.SetPixel(x, y, MakeRGBA(x * 7, y * 11, (x * y) & 255, (x + y) * 5));
         for (const PngChannels channels : {PngChannels::kRgb, PngChannels::kRgba})
             for (const PngCompression compression : {PngCompression::kSmall, PngCompression::kFast}) {
                 std::string bytes, error;
                 if (!EncodePng(image, channels, bytes, &error, compression)) return "encode: " + error;
                 const fs::path file = g_dir / "round.png";
                 Put(file, bytes);
                 CImage back;
                 const bool alpha = channels == PngChannels::kRgba;
                 if (!ReadPng(Utf8(file), back, alpha, &error)) return "read: " + error;
                 for (int y = 0; y < image.Height(); ++y)
                     for (int x = 0; x < image.Width(); ++x) {
                         const Colour want = alpha ? image.GetPixel(x, y) : RGBOf(image.GetPixel(x, y));
                         if (back.GetPixel(x, y) != want) return "pixel " + std::to_string(x) + "," + std::to_string(y);
                     }
             }
         std::string error;
         CImage back;
         Put(g_dir / "broken.png", "\x89PNG\r\n\x1a\nnot really");
         if (ReadPng(Utf8(g_dir / "broken.png"), back, false, &error)) return std::string("a broken file was read");
         return Expect(error.find("broken.png") != std::string::npos, "error '" + error + "'");
     }},
    {"messages: a point in a 32-bit lParam keeps both coordinates and their signs",
     [] {
         const struct {
             Point in, out;
         } cases[] = {{{0, 0}, {0, 0}},           {{24, 72}, {24, 72}},         {{-5, 7}, {-5, 7}},
                      {{7, -5}, {7, -5}},         {{1279, 1023}, {1279, 1023}}, {{-32768, 32767}, {-32768, 32767}},
                      {{40000, -40000}, {32767, -32768}}};
         for (const auto& c : cases) {
             const Point got = ParamPoint(PointParam(c.in));
             if (got.x != c.out.x || got.y != c.out.y)
                 return std::to_string(c.in.x) + "," + std::to_string(c.in.y) + " came as " + std::to_string(got.x) +
                        "," + std::to_string(got.y);
         }
         return std::string();
     }},
    {"png: a picture written by libpng reads as it was written",
     [] {
         if (g_picture.empty()) return std::string();
         CImage written, back;
         std::string error, bytes;
         if (!ReadPng(g_picture, written, false, &error)) return "read: " + error;
         if (written.Width() < 100 || written.Height() < 100) return std::string("too small a picture");
         if (!EncodePng(written, PngChannels::kRgb, bytes, &error)) return "encode: " + error;
         Put(g_dir / "again.png", bytes);
         if (!ReadPng(Utf8(g_dir / "again.png"), back, false, &error)) return "read again: " + error;
         return Expect(back.Pixels() == written.Pixels(), "the pixels changed");
     }},
    {"fonts: the glyph table has the program's sizes and only those",
     [] {
         for (int scale = 1; scale <= 4; ++scale) {
             CFont font(CFont::kDefaultPath, CFont::kDefaultPixelSize * scale, [](const std::string&) {});
             if (!font.Ready() || font.TextWidth("Camera") <= 0 || font.Height() <= 0)
                 return "size " + std::to_string(font.PixelSize());
         }
         std::string report;
         CFont big(CFont::kDefaultPath, 99, [&](const std::string& m) { report = m; });
         if (big.Ready()) return std::string("size 99 is ready");
         return Expect(report.find("99") != std::string::npos, "report '" + report + "'");
     }},
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: win32_checks WORKDIR [PICTURE.png]\n");
        return 100;
    }
    g_dir = PathOf(argv[1]);
    if (argc == 3) g_picture = argv[2];
    std::error_code ec;
    fs::create_directories(g_dir, ec);
    int failures = 0;
    for (const auto& [name, check] : kChecks) {
        const std::string why = check();
        if (why.empty()) {
            std::printf("ok %s\n", name);
        } else {
            std::printf("FAIL %s: %s\n", name, why.c_str());
            ++failures;
        }
    }
    std::fflush(stdout);
    return failures;
}
