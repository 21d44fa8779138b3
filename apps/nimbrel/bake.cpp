// nimbrel bake: what a user does in the editor to bake a project: reset, press Record (the
// overwrite question answered Yes), play to the stop frame, release Record, "Create Object
// Now" for every group, "Create Scene for Particle Groups...".
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>

#include <sys/stat.h>

#include <chrono>

#include "commands.h"
#include "editor/particle_group_item.h"
#include "files/atomic_file.h"
#include "files/iff_writer.h"
#include "files/report.h"
#include "files/motion_recorder.h"
#include "files/object_writer.h"
#include "files/output_plan.h"
#include "platform/settings/settings_store.h"
#include "project/directories.h"
#include "project/item_page.h"
#include "shell/main_dialog.h"
#include "shell/recording.h"

namespace nimbrel {
namespace tool {

const char* const kBakeHelp =
    "usage: nimbrel bake [PROJECT.prj] [options]\n"
    "\n"
    "Simulates the project from its start frame to its stop frame while recording, then writes\n"
    "every particle group's files and a scene that loads them:\n"
    "  GROUP.nbm   motion file: every particle of the group, frame by frame\n"
    "  GROUP.lwo   particle object: one single-point polygon per particle\n"
    "              (GROUP_2.lwo and GROUP_2.nbo ... for groups of more than 65535 particles)\n"
    "  NAME.lws    scene file loading the objects with their motion files\n"
    "Without PROJECT the built-in default project is baked; it has no stop frame, so give one\n"
    "with --stop N.\n"
    "\n"
    "options:\n"
    "  --out DIR           folder for the motion and object files (made when missing);\n"
    "                      default: the project's output path\n"
    "  --start F           start frame (default: the project's)\n"
    "  --stop F            stop frame, above the start frame (default: the project's)\n"
    "  --oversampling N    simulation substeps per frame, 1 to 1000\n"
    "  --threads N         threads that share the simulation (default: the machine's\n"
    "                      processors); the files are the same for every count\n"
    "  --fps N             the scene's frame rate, from 0.001 to 1000 (default: the host\n"
    "                      scene's, else 30)\n"
    "  --content DIR       the host's content folder (default: the current folder)\n"
    "  --host-scene FILE.lws\n"
    "                      the animator's scene: its objects, lights and cameras, with\n"
    "                      their motion, are the host's items that layout-linked items follow\n"
    "  --settings DIR      keep the editor's settings in DIR (default: none are read or written)\n"
    "  --scene FILE.lws    the scene file (default: DIR/<project name>.lws, default.lws\n"
    "                      for the default project)\n"
    "  --no-objects        write no object files\n"
    "  --no-scene          write no scene file\n"
    "  --progress KIND     bar: a bar redrawn in place; plain: a line every few seconds\n"
    "                      (frame, time taken, time left) and one at the end; none\n"
    "                      (default: a bar on a terminal, else a line every few seconds)\n"
    "  --quiet             list nothing; only errors are printed\n"
    "\n"
    "Every file is written beside its old one and replaces it only at the end of the bake, when\n"
    "complete, and the bake's files replace their old ones all together or not at all: when one\n"
    "cannot be written, the previous bake's files all stay. A symbolic link at a file's name is\n"
    "replaced itself, never written through (one to a device is written in place). Before the\n"
    "simulation the bake is refused when two of its files would be one (a split group's\n"
    "GROUP_2.lwo and a group named GROUP_2), when a file would replace the project, the host\n"
    "scene or another of its files, when a motion file would outgrow its 32-bit sizes, when a\n"
    "folder takes no file, and while another bake writes into the output folder (it holds the\n"
    "lock file .nimbrel-lock there). Temporary files that ended bakes left in the folder are\n"
    "removed; objects that earlier bakes of a group made and this one no longer does are named.\n"
    "\n"
    "Ctrl-C (SIGINT) or SIGTERM stops the bake after the frame being written and keeps\n"
    "every old file; a second one quits at once, old files still kept.\n"
    "\n"
    "Exit status: 0 when every file was written, 1 when some file could not be written (then\n"
    "none replaced its old one) or a group was refused (its name, or memory for its particles;\n"
    "the other groups are written), 2 for wrong arguments, an unreadable project or host scene\n"
    "or a bake refused before the simulation (nothing is written then), 130 (SIGINT) or 143\n"
    "(SIGTERM) when stopped.\n";

namespace {

// How the recording's progress is shown: --progress bar|plain|none, else a bar on a terminal
// and plain lines (only for a long bake) elsewhere.
enum class ProgressKind { kAuto, kBar, kPlain, kNone, kAutoPlain };

struct BakeArgs {
    ProjectArgs project;
    ProgressKind progress = ProgressKind::kAuto;
    std::optional<std::string> out;
    std::optional<std::string> scene;
    bool objects = true;
    bool sceneFile = true;
};

int ReadBakeArgs(const std::vector<std::string>& list, BakeArgs& args)
{
    ArgReader reader(list);
    while (!reader.Done()) {
        std::string value;
        if (reader.Is("--out")) {
            if (!reader.Value(value)) return kExitUsage;
            if (value.empty()) {
                Error("--out wants a folder");
                return kExitUsage;
            }
            args.out = value;
            continue;
        }
        if (reader.Is("--scene")) {
            if (!reader.Value(value)) return kExitUsage;
            if (value.empty()) {
                Error("--scene wants a file name");
                return kExitUsage;
            }
            args.scene = value;
            continue;
        }
        if (reader.Is("--progress")) {
            if (!reader.Value(value)) return kExitUsage;
            if (value == "bar") args.progress = ProgressKind::kBar;
            else if (value == "plain") args.progress = ProgressKind::kPlain;
            else if (value == "none") args.progress = ProgressKind::kNone;
            else {
                Error("--progress wants bar, plain or none, not '" + value + "'");
                return kExitUsage;
            }
            continue;
        }
        if (reader.Is("--no-objects")) {
            reader.Take();
            args.objects = false;
            continue;
        }
        if (reader.Is("--no-scene")) {
            reader.Take();
            args.sceneFile = false;
            continue;
        }
        const int taken = ReadProjectArg(reader, args.project);
        if (taken < 0) return kExitUsage;
        if (taken == 0) {
            Error("unknown option '" + reader.Peek() + "' (see nimbrel bake --help)");
            return kExitUsage;
        }
    }
    return kExitOk;
}

// The signal that asked the bake to stop, 0 while none did.
volatile std::sig_atomic_t g_stopSignal = 0;
// The progress bar's line is open on standard error, so a note starts on a line of its own.
volatile std::sig_atomic_t g_progressShown = 0;

// Writes a fixed note on standard error from a signal handler.
void SignalNote(const char* text, std::size_t size)
{
    if (g_progressShown) {
        const ssize_t ignored = ::write(STDERR_FILENO, "\n", 1);
        (void)ignored;
    }
    const ssize_t ignored = ::write(STDERR_FILENO, text, size);
    (void)ignored;
}

// The progress of the recording on standard error. A bar on a terminal: "[#####.....] frame 45
// of 90", redrawn in place. Plain lines elsewhere (a log, a pipe): one every few seconds with
// the frame, the time taken and the time left; when plain lines were asked for, a last one
// when the recording ends.
class Progress {
public:
    Progress(ProgressKind kind, bool quiet, int32_t first, int32_t last)
        : first_(first), last_(last), start_(Clock::now()), lastLine_(start_)
    {
        kind_ = quiet ? ProgressKind::kNone : kind;
        if (kind_ == ProgressKind::kAuto) kind_ = isatty(STDERR_FILENO) ? ProgressKind::kBar : ProgressKind::kAutoPlain;
    }
    void Show(int32_t frame)
    {
        if (kind_ == ProgressKind::kBar) ShowBar(frame);
        if (kind_ != ProgressKind::kPlain && kind_ != ProgressKind::kAutoPlain) return;
        const Clock::time_point now = Clock::now();
        if (now - lastLine_ < kEvery) return;
        lastLine_ = now;
        const double elapsed = Seconds(now - start_);
        const double done = double(frame - first_), all = double(last_ - first_);
        std::string line = "frame " + std::to_string(frame) + " of " + std::to_string(last_) + ", " + Duration(elapsed);
        if (done > 0 && all > done) line += ", about " + Duration(elapsed * (all - done) / done) + " left";
        std::fprintf(stderr, "nimbrel: %s\n", line.c_str());
        std::fflush(stderr);
    }
    void End(int32_t frame)
    {
        if (shown_ && g_progressShown) std::fputc('\n', stderr);
        shown_ = false;
        g_progressShown = 0;
        if (kind_ == ProgressKind::kPlain)
            std::fprintf(stderr, "nimbrel: recorded %d frames in %s\n", frame - first_,
                         Duration(Seconds(Clock::now() - start_)).c_str());
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kEvery{5};

    static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
    static std::string Duration(double seconds)
    {
        char text[32];
        if (seconds < 60) std::snprintf(text, sizeof text, "%.1f s", seconds);
        else if (seconds < 3600) std::snprintf(text, sizeof text, "%d min %02d s", int(seconds) / 60, int(seconds) % 60);
        else std::snprintf(text, sizeof text, "%d h %02d min", int(seconds) / 3600, int(seconds) / 60 % 60);
        return text;
    }
    void ShowBar(int32_t frame)
    {
        const int width = 40;
        const double done = last_ > first_ ? double(frame - first_) / double(last_ - first_) : 1.0;
        const int filled = static_cast<int>(done * width + 0.5);
        std::fprintf(stderr, "\r[%.*s%.*s] frame %d of %d", filled, "########################################",
                     width - filled, "........................................", frame, last_);
        std::fflush(stderr);
        shown_ = true;
        g_progressShown = 1;
    }

    ProgressKind kind_;
    int32_t first_;
    int32_t last_;
    Clock::time_point start_;
    Clock::time_point lastLine_;
    bool shown_ = false;
};

// The first SIGINT or SIGTERM asks the bake to stop at the next frame boundary; a second one
// quits at once, removing the unfinished temporary files first, so old files stay whole.
extern "C" void OnStopSignal(int signo)
{
    if (g_stopSignal != 0) {
        nimbrel::RemoveUnfinishedTemporaries();
        static const char text[] = "nimbrel: stopped at once; the previous files were kept\n";
        SignalNote(text, sizeof text - 1);
        ::_exit(128 + signo);
    }
    g_stopSignal = signo;
    static const char text[] = "nimbrel: stopping after the frame in hand (a second interrupt quits at once)\n";
    SignalNote(text, sizeof text - 1);
    g_progressShown = 0;
}

// SIGINT and SIGTERM handled while a bake runs; the earlier handling comes back afterwards. A
// signal that was ignored when the tool started (a background job) stays ignored.
class StopSignals {
public:
    StopSignals()
    {
        g_stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = &OnStopSignal;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < 2; ++i) {
            installed_[i] = sigaction(kSignals[i], nullptr, &old_[i]) == 0 && old_[i].sa_handler != SIG_IGN &&
                            sigaction(kSignals[i], &action, nullptr) == 0;
        }
    }
    ~StopSignals()
    {
        for (int i = 0; i < 2; ++i)
            if (installed_[i]) sigaction(kSignals[i], &old_[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    int Caught() const { return g_stopSignal; }
    // Holds the signals back (they wait until Release), so the files are replaced all
    // together or not at all.
    void Hold() { sigprocmask(SIG_BLOCK, &Set(), nullptr); }
    void Release() { sigprocmask(SIG_UNBLOCK, &Set(), nullptr); }

private:
    static const sigset_t& Set()
    {
        static const sigset_t set = [] {
            sigset_t s;
            sigemptyset(&s);
            for (int signo : kSignals) sigaddset(&s, signo);
            return s;
        }();
        return set;
    }

    static constexpr int kSignals[2] = {SIGINT, SIGTERM};
    struct sigaction old_[2] {};
    bool installed_[2] = {false, false};
};

// The bake's report as the tool lists it: every file written on standard output (none when
// the bake's files were not replaced), every failure with its reason once on standard error;
// the editor's own lines are not the tool's. Returns whether any failure was told.
bool ListOutput(const ReportList& report, bool replaced, bool quiet)
{
    std::set<std::string> told;
    bool failed = false;
    for (const ReportLine& line : report) {
        std::string text;
        switch (line.kind) {
        case ReportKind::kCreated:
            if (!quiet && replaced) std::cout << Escaped("Created " + ShownPath(line.file)) << '\n';
            continue;
        case ReportKind::kFailed: text = "cannot write " + ShownPath(line.file) + ": " + line.reason; break;
        case ReportKind::kRefused: text = line.reason; break;
        case ReportKind::kNote:
        case ReportKind::kError: continue;
        }
        failed = true;
        if (told.insert(text).second) Error(text);
    }
    // A failure that only the editor's own lines tell is told in their words.
    if (!failed)
        for (const ReportLine& line : report)
            if (line.kind == ReportKind::kError) {
                failed = true;
                Error(line.text);
            }
    return failed;
}

// Whether a file of the bake could not be written (not a group refused before its files).
bool AnyWriteFailed(const ReportList& report)
{
    return std::any_of(report.begin(), report.end(), [](const ReportLine& line) { return line.kind == ReportKind::kFailed; });
}

// A particle group as the bake's checks see it.
struct GroupShape {
    std::string name;
    uint32_t particles = 0;
    uint32_t channels = 0;
};

std::vector<GroupShape> GroupShapes(const CMainDialog& editor)
{
    std::vector<GroupShape> shapes;
    const CItemPage* page = editor.ParticleGroupPage();
    if (!page) return shapes;
    for (const auto& entry : page->Instances()) {
        const CParticleGroup* group = entry.object ? entry.object->AsParticleGroup() : nullptr;
        // A group refused for its name or its memory writes nothing and so clashes with nothing.
        if (!group || !IsPlainFileName(group->Name()) || group->Particles().Capacity() != group->RequestedCount())
            continue;
        shapes.push_back({group->Name(), group->Particles().Capacity(), group->Particles().Channels()});
    }
    return shapes;
}

// What the checks before the work leave for the bake: notes to give once it succeeds.
struct Checked {
    std::vector<std::string> staleNotes;
};

// The files of earlier bakes that this one no longer writes: the objects (and mapping files)
// a group made when it had more particles.
void FindStaleObjects(const std::string& outDir, const GroupShape& group, const std::set<std::string>& planned,
                      std::vector<std::string>& notes)
{
    namespace fs = std::filesystem;
    const std::vector<ParticleObjectPart> parts = ParticleObjectParts(group.particles);
    const std::string base = OutputBasePath(outDir, group.name);
    std::vector<std::string> stale;
    std::error_code ec;
    const auto consider = [&](const std::string& path) {
        if (planned.count(path) == 0 && fs::symlink_status(path, ec).type() != fs::file_type::not_found) stale.push_back(path);
    };
    // The names a group's objects take: NAME (alone or first), NAME_1 (first of a split that
    // leaves more than one object's worth), NAME_2, ...; each with a mapping file when split.
    // Beyond the group's own objects, the numbers go on while an earlier bake's files are there.
    consider(base + ".lwo");
    consider(base + ".nbo");
    for (size_t k = 1;; ++k) {
        const std::string object = base + "_" + std::to_string(k);
        const bool any = fs::symlink_status(object + ".lwo", ec).type() != fs::file_type::not_found ||
                         fs::symlink_status(object + ".nbo", ec).type() != fs::file_type::not_found;
        if (!any && k > parts.size()) break;
        consider(object + ".lwo");
        consider(object + ".nbo");
    }
    if (stale.empty()) return;
    std::string list;
    for (const std::string& path : stale) list += (list.empty() ? "" : ", ") + ShownPath(path);
    notes.push_back(list + (stale.size() == 1 ? " is" : " are") + " left from an earlier bake of group \"" +
                    group.name + "\" (it now makes " + std::to_string(parts.size()) +
                    (parts.size() == 1 ? " object" : " objects") + "); the new scene does not load " +
                    (stale.size() == 1 ? "it" : "them"));
}

// Everything that can be known to fail before the simulation runs: outputs that clash with one
// another or with an input, motion files too large for their sizes, folders that take no file,
// another bake in the folder. Returns kExitOk, or kExitUsage after saying what is wrong (nothing
// has been written then).
int CheckBeforeTheWork(const CMainDialog& editor, const BakeArgs& args, const std::string& outDir,
                       const std::string& scenePath, CFolderLock& lock, Checked& checked)
{
    namespace fs = std::filesystem;
    const CTransport& transport = editor.Transport();
    const std::vector<GroupShape> groups = GroupShapes(editor);

    std::vector<PlannedFile> plan;
    for (const GroupShape& g : groups) PlanGroupFiles(plan, outDir, g.name, g.particles, true, args.objects);
    if (args.sceneFile) plan.push_back({scenePath, "the scene"});

    bool refused = false;
    for (const FileClash& c : FindClashes(plan)) {
        Error(c.firstOwner + " and " + c.secondOwner + " would both write " + ShownPath(c.path) +
              (c.firstOwner.starts_with("group") && c.secondOwner.starts_with("group") ? ": rename one of the groups"
                                                                                        : ": choose another name"));
        refused = true;
    }

    // Inputs that an output would replace.
    std::vector<std::pair<std::string, std::string>> inputs;
    if (args.project.project) inputs.push_back({*args.project.project, "the project file"});
    if (!args.project.hostScene.empty()) inputs.push_back({args.project.hostScene, "the host scene"});
    const fs::path settingsFolder = SettingsFolderOf(SessionOf(args.project));
    if (!settingsFolder.empty())
        inputs.push_back({(settingsFolder / SettingsStore::kFileName).string(), "the editor's settings file"});
    for (const PlannedFile& f : plan)
        for (const auto& [input, what] : inputs)
            if (WritesOver(f.path, input)) {
                Error(f.owner + " would write " + ShownPath(f.path) + ", which is " + what + ": choose another name");
                refused = true;
            }

    // Motion files whose sizes would outgrow their 32-bit size fields.
    const int64_t frames = int64_t{transport.StopFrame()} - transport.StartFrame();
    for (const GroupShape& g : groups) {
        const uint64_t size = MotionFileSize(g.particles, g.channels, static_cast<uint64_t>(std::max<int64_t>(frames, 0)));
        if (size <= kMaxMotionFileSize) continue;
        const uint64_t perFrame = MotionFileSize(g.particles, g.channels, 1) - 26;
        const uint64_t mostFrames = (kMaxMotionFileSize - 26) / perFrame;
        Error("the motion file of group \"" + g.name + "\" would hold " + std::to_string(frames) + " frames of " +
              std::to_string(g.particles) + " particles, " + std::to_string(perFrame) + " bytes a frame: " +
              std::to_string(size) + " bytes, more than its 32-bit sizes hold (" + std::to_string(kMaxMotionFileSize) +
              "); record at most " + std::to_string(mostFrames) + " frames of it");
        refused = true;
    }
    if (refused) return kExitUsage;

    // The folders must take files before hours of simulation go into them. The scene's folder
    // (unless it is the output folder, which is made when missing) must exist already.
    const auto absolute = [](const std::string& folder) {
        std::error_code ec;
        fs::path full = fs::absolute(folder.empty() ? "." : folder, ec).lexically_normal();
        return full.has_filename() ? full : full.parent_path();
    };
    struct stat st {};
    const bool specialScene =
        args.sceneFile && ::stat(scenePath.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
    const std::string sceneFolder = fs::path(scenePath).parent_path().string();
    const bool sceneApart = args.sceneFile && !specialScene && absolute(sceneFolder) != absolute(outDir);
    if (sceneApart) {
        std::error_code ec;
        if (!fs::is_directory(sceneFolder.empty() ? "." : sceneFolder, ec)) {
            Error("cannot write the scene " + ShownPath(scenePath) + ": its folder " +
                  (fs::exists(sceneFolder, ec) ? "is not a folder" : "does not exist"));
            return kExitUsage;
        }
    }
    if (const std::string why = ProbeFolder(outDir); !why.empty()) {
        Error("cannot write in the output folder " + ShownPath(outDir.empty() ? "." : outDir) + ": " + why);
        return kExitUsage;
    }
    if (const std::string why = sceneApart ? ProbeFolder(sceneFolder) : std::string(); !why.empty()) {
        Error("cannot write the scene " + ShownPath(scenePath) + ": " + why);
        return kExitUsage;
    }

    std::string reason;
    long holder = 0;
    switch (lock.Lock(outDir, reason, holder)) {
    case CFolderLock::Result::kLocked: break;
    case CFolderLock::Result::kBusy:
        Error("another bake" + (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
              " is writing into " + ShownPath(outDir.empty() ? "." : outDir) + ": wait for it to end, or bake into another folder");
        return kExitUsage;
    case CFolderLock::Result::kFailed:
        Error("cannot lock the output folder " + ShownPath(outDir.empty() ? "." : outDir) + " (" + CFolderLock::kFileName +
              "): " + reason);
        return kExitUsage;
    }

    // With the folder held, what ended bakes left there can go.
    for (const std::string& name : RemoveStaleTemporaries(outDir))
        if (!args.project.quiet) Note("removed " + ShownPath(OutputBasePath(outDir, name)) + ", left by a bake that did not end");

    // A link at an output's name is replaced, never written through; the user hears of it.
    for (const PlannedFile& f : plan) {
        std::error_code ec;
        if (!fs::is_symlink(f.path, ec)) continue;
        const fs::file_status target = fs::status(f.path, ec);
        const bool special = !ec && fs::exists(target) && !fs::is_regular_file(target) && !fs::is_directory(target);
        if (special) continue;
        Note(ShownPath(f.path) + " is a symbolic link (to " + fs::read_symlink(f.path, ec).string() +
             "): the link itself is replaced; what it points to is left alone");
    }

    if (args.objects) {
        std::set<std::string> planned;
        for (const PlannedFile& f : plan) planned.insert(f.path);
        for (const GroupShape& g : groups) FindStaleObjects(outDir, g, planned, checked.staleNotes);
    }
    return kExitOk;
}

std::string ProjectName(const BakeArgs& args)
{
    if (!args.project.project) return "default";
    return std::filesystem::path(*args.project.project).stem().string();
}

int Bake(CMainDialog& editor, const BakeArgs& args)
{
    namespace fs = std::filesystem;
    if (const int status = PrepareProject(editor, args.project); status != kExitOk) return status;
    CTransport& transport = editor.Transport();
    if (transport.StopFrame() <= transport.StartFrame()) {
        Error("the stop frame (" + std::to_string(transport.StopFrame()) + ") is not above the start frame (" +
              std::to_string(transport.StartFrame()) + "): give the last frame with --stop N" +
              (args.project.project ? "" : " (the built-in default project has no stop frame)"));
        return kExitUsage;
    }
    // The editor keeps its output directory absolute (as a loaded project's), so the scene
    // can name the files relative to the content directory.
    std::error_code ec;
    if (args.out) {
        const fs::path out = fs::absolute(*args.out, ec);
        editor.ProjectOptions().outputDirectory = ec ? *args.out : out.string();
    }
    const std::string outDir = editor.ProjectOptions().outputDirectory;
    const std::string scenePath = args.scene ? *args.scene : OutputBasePath(outDir, ProjectName(args) + ".lws");

    CFolderLock lock;
    Checked checked;
    if (const int status = CheckBeforeTheWork(editor, args, outDir, scenePath, lock, checked); status != kExitOk)
        return status;

    // Every file waits beside its old one until the whole bake is done, so a stopped bake
    // replaces none of them.
    StopSignals signals;
    CCommitBatch batch;
    editor.ClearOutput();
    editor.ClickReset();
    editor.ClickRecord();
    const int32_t first = transport.CurrentFrame();
    Progress progress(args.progress, args.project.quiet, first, transport.StopFrame());
    progress.Show(first);
    if (transport.RecordPushed()) {
        editor.PlayToStop([&] {
            progress.Show(transport.CurrentFrame());
            // The frame in hand is complete; playing stops before the next one.
            if (signals.Caught()) editor.ClickPause();
        });
    }
    const int32_t last = transport.CurrentFrame();
    progress.End(last);
    if (signals.Caught() && editor.ParticleGroupPage()) DiscardRecordingAllGroups(*editor.ParticleGroupPage());
    if (transport.RecordPushed()) editor.ClickRecord();

    if (args.objects && !signals.Caught()) editor.CreateObjectsForAllGroups();
    if (args.sceneFile && !signals.Caught()) editor.CreateScene(scenePath);

    signals.Hold();
    if (const int signo = signals.Caught()) {
        batch.DiscardAll();
        Note(std::string("stopped by ") + (signo == SIGINT ? "SIGINT" : "SIGTERM") + " at frame " +
             std::to_string(last) + (last < transport.StopFrame() ? " of " + std::to_string(transport.StopFrame()) : "") +
             ": nothing was written; the previous files were kept");
        return 128 + signo;
    }
    // The bake's files belong together: when one of them could not be written, none replaces
    // its old file, so the folder keeps the previous bake whole.
    ReportList report(editor.Output().begin(), editor.Output().end());
    const bool writeFailed = AnyWriteFailed(report);
    bool committed = false;
    if (writeFailed) batch.DiscardAll();
    else committed = batch.CommitAll(report);
    // A signal from here on comes after the bake: its files are all in place.
    signals.Release();
    const bool replaced = !writeFailed && committed;
    const bool failed = ListOutput(report, replaced, args.project.quiet);
    if (!replaced) Note("no file of the bake replaced its previous one; the previous files were kept");
    if (replaced && !args.project.quiet)
        for (const std::string& note : checked.staleNotes) Note(note);
    const size_t groups = editor.ParticleGroupNames().size();
    if (!args.project.quiet)
        std::cout << "Recorded frames " << first << " to " << (last - 1) << " (" << (last - first) << " frames) of "
                  << groups << (groups == 1 ? " particle group" : " particle groups") << '\n';
    return failed ? kExitWriteFailed : kExitOk;
}

}  // namespace

int RunBake(const std::vector<std::string>& list)
{
    BakeArgs args;
    if (const int status = ReadBakeArgs(list, args); status != kExitOk) return status;
    const SessionArgs session = SessionOf(args.project);
    return RunEditorSession(session, [&](CMainDialog& editor) { return Bake(editor, args); });
}

}  // namespace tool
}  // namespace nimbrel
