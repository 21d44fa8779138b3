// nimbrel bake: what a user does in the editor to bake a project (reset, press Record with the
// overwrite question answered Yes, play to the stop frame, release Record, "Create Object Now"
// for every group, "Create Scene for Particle Groups..."), run by the library's bake with the
// tool's arguments, progress, signals and messages.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <chrono>

#include "commands.h"
#include "files/atomic_file.h"
#include "files/iff_writer.h"
#include "platform/settings/settings_store.h"
#include "shell/bake_run.h"
#include "shell/main_dialog.h"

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
    "  --threads N         threads that share the simulation (default: the processors it\n"
    "                      may run on); the files are the same for every count\n"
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
            if (!ReadOutFolder(reader, args.out)) return kExitUsage;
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

std::string ProjectName(const BakeArgs& args)
{
    if (!args.project.project) return "default";
    return std::filesystem::path(*args.project.project).stem().string();
}

// The bake's messages on the tool's streams: errors and notes on standard error, the files
// written and the summary on standard output.
void SayOnStreams(const BakeMessage& message)
{
    switch (message.kind) {
    case BakeMessageKind::kError: Error(message.text); break;
    case BakeMessageKind::kNote: Note(message.text); break;
    case BakeMessageKind::kCreated:
    case BakeMessageKind::kSummary: std::cout << Escaped(message.text) << '\n'; break;
    }
}

int Bake(CMainDialog& editor, const BakeArgs& args)
{
    namespace fs = std::filesystem;
    if (const int status = PrepareProject(editor, args.project); status != kExitOk) return status;
    // The editor keeps its output directory absolute (as a loaded project's), so the scene
    // can name the files relative to the content directory.
    std::error_code ec;
    if (args.out) {
        const fs::path out = fs::absolute(*args.out, ec);
        editor.ProjectOptions().outputDirectory = ec ? *args.out : out.string();
    }
    const std::string outDir = editor.ProjectOptions().outputDirectory;

    BakeOptions options;
    options.sceneFile = args.scene ? *args.scene : OutputBasePath(outDir, ProjectName(args) + ".lws");
    options.objects = args.objects;
    options.scene = args.sceneFile;
    options.quiet = args.project.quiet;
    if (args.project.project) options.inputs.push_back({*args.project.project, "the project file"});
    if (!args.project.hostScene.empty()) options.inputs.push_back({args.project.hostScene, "the host scene"});
    const fs::path settingsFolder = SettingsFolderOf(SessionOf(args.project));
    if (!settingsFolder.empty())
        options.inputs.push_back({(settingsFolder / SettingsStore::kFileName).string(), "the editor's settings file"});
    options.shownPath = &ShownPath;
    options.stopFrameHint = std::string(": give the last frame with --stop N") +
                            (args.project.project ? "" : " (the built-in default project has no stop frame)");
    options.say = &SayOnStreams;

    CBakeRun run(editor, std::move(options));
    if (!run.Prepare()) return kExitUsage;

    StopSignals signals;
    run.Start();
    const int32_t first = run.FirstFrame();
    Progress progress(args.progress, args.project.quiet, first, run.StopFrame());
    progress.Show(first);
    while (run.Step()) {
        progress.Show(run.CurrentFrame());
        if (signals.Caught()) run.Cancel();
    }
    const int32_t last = run.CurrentFrame();
    progress.End(last);
    if (signals.Caught()) run.Cancel();
    run.Finish();

    signals.Hold();
    if (const int signo = signals.Caught()) {
        run.Discard();
        Note(std::string("stopped by ") + (signo == SIGINT ? "SIGINT" : "SIGTERM") + " at frame " +
             std::to_string(last) + (last < run.StopFrame() ? " of " + std::to_string(run.StopFrame()) : "") +
             ": nothing was written; the previous files were kept");
        return 128 + signo;
    }
    run.Commit();
    // A signal from here on comes after the bake: its files are all in place.
    signals.Release();
    return run.Report() ? kExitWriteFailed : kExitOk;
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
