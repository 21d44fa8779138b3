// nimbrel bake: what a user does in the editor to bake a project: reset, press Record (the
// overwrite question answered Yes), play to the stop frame, release Record, "Create Object
// Now" for every group, "Create Scene for Particle Groups...".
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>

#include "commands.h"
#include "files/atomic_file.h"
#include "files/iff_writer.h"
#include "shell/main_dialog.h"
#include "shell/recording.h"
#include "project/directories.h"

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
    "Without PROJECT the built-in default project is baked.\n"
    "\n"
    "options:\n"
    "  --out DIR           folder for the motion and object files (made when missing);\n"
    "                      default: the project's output path\n"
    "  --start F           start frame (default: the project's)\n"
    "  --stop F            stop frame, above the start frame (default: the project's)\n"
    "  --oversampling N    simulation substeps per frame, 1 to 1000\n"
    "  --threads N         threads that share the simulation (default: the machine's\n"
    "                      processors); the files are the same for every count\n"
    "  --fps N             the scene's frame rate, above 0 and at most 1000 (default: the host\n"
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
    "  --quiet             list nothing; only errors are printed\n"
    "\n"
    "Every file is written beside its old one and replaces it only at the end of the bake, when\n"
    "complete. Ctrl-C (SIGINT) or SIGTERM stops the bake after the frame being written and keeps\n"
    "every old file; a second one quits at once, old files still kept.\n"
    "\n"
    "Exit status: 0 when every file was written, 1 when some file could not be written\n"
    "(the others are), 2 for wrong arguments or an unreadable project or host scene, 130\n"
    "(SIGINT) or 143 (SIGTERM) when stopped.\n";

namespace {

struct BakeArgs {
    ProjectArgs project;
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

// Frames on a terminal: "[#####.....] frame 45 of 90".
class ProgressBar {
public:
    ProgressBar(bool on, int32_t first, int32_t last) : on_(on), first_(first), last_(last) {}
    void Show(int32_t frame)
    {
        if (!on_) return;
        const int width = 40;
        const double done = last_ > first_ ? double(frame - first_) / double(last_ - first_) : 1.0;
        const int filled = static_cast<int>(done * width + 0.5);
        std::fprintf(stderr, "\r[%.*s%.*s] frame %d of %d", filled, "########################################",
                     width - filled, "........................................", frame, last_);
        std::fflush(stderr);
        shown_ = true;
        g_progressShown = 1;
    }
    void End()
    {
        if (shown_ && g_progressShown) std::fputc('\n', stderr);
        shown_ = false;
        g_progressShown = 0;
    }

private:
    bool on_;
    int32_t first_;
    int32_t last_;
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

// The editor's output as the tool lists it: every file written on standard output, every
// failure with its reason once on standard error; the editor's own summary lines are not
// the tool's. Returns whether any failure was told.
bool ListOutput(const CMainDialog& editor, const std::vector<CCommitBatch::Failure>& notReplaced, bool quiet)
{
    std::set<std::string> failedFiles, told;
    for (const CCommitBatch::Failure& f : notReplaced) failedFiles.insert(f.path);
    bool failed = false;
    for (const OutputNote& note : editor.Output()) {
        std::string text;
        switch (note.kind) {
        case ReportKind::kCreated:
            if (!quiet && failedFiles.count(note.file) == 0) std::cout << "Created " << ShownPath(note.file) << '\n';
            continue;
        case ReportKind::kFailed: text = "cannot write " + ShownPath(note.file) + ": " + note.reason; break;
        case ReportKind::kRefused: text = note.reason; break;
        case ReportKind::kMessage: continue;
        }
        failed = true;
        if (told.insert(text).second) Error(text);
    }
    for (const CCommitBatch::Failure& f : notReplaced) {
        failed = true;
        Error("cannot write " + ShownPath(f.path) + ": " + f.reason);
    }
    // A failure that only the editor's own lines tell is told in their words.
    if (!failed)
        for (const OutputNote& note : editor.Output())
            if (note.failure) {
                failed = true;
                Error(note.text);
            }
    return failed;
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
              std::to_string(transport.StartFrame()) + "): give the last frame with --stop F");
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
    // A missing output folder is made; one that cannot be made shows as the files' failures.
    if (!outDir.empty()) fs::create_directories(outDir, ec);

    // Every file waits beside its old one until the whole bake is done, so a stopped bake
    // replaces none of them.
    StopSignals signals;
    CCommitBatch batch;
    editor.ClearOutput();
    editor.ClickReset();
    editor.ClickRecord();
    const int32_t first = transport.CurrentFrame();
    ProgressBar bar(!args.project.quiet && isatty(STDERR_FILENO), first, transport.StopFrame());
    bar.Show(first);
    if (transport.RecordPushed()) {
        editor.PlayToStop([&] {
            bar.Show(transport.CurrentFrame());
            // The frame in hand is complete; playing stops before the next one.
            if (signals.Caught()) editor.ClickPause();
        });
    }
    bar.End();
    const int32_t last = transport.CurrentFrame();
    if (signals.Caught() && editor.ParticleGroupPage()) DiscardRecordingAllGroups(*editor.ParticleGroupPage());
    if (transport.RecordPushed()) editor.ClickRecord();

    if (args.objects && !signals.Caught()) editor.CreateObjectsForAllGroups();
    if (args.sceneFile && !signals.Caught())
        editor.CreateScene(args.scene ? *args.scene : OutputBasePath(outDir, ProjectName(args) + ".lws"));

    signals.Hold();
    if (const int signo = signals.Caught()) {
        batch.DiscardAll();
        Note(std::string("stopped by ") + (signo == SIGINT ? "SIGINT" : "SIGTERM") + " at frame " +
             std::to_string(last) + (last < transport.StopFrame() ? " of " + std::to_string(transport.StopFrame()) : "") +
             ": nothing was written; the previous files were kept");
        return 128 + signo;
    }
    const std::vector<CCommitBatch::Failure> notReplaced = batch.CommitAll();
    // A signal from here on comes after the bake: its files are all in place.
    signals.Release();
    const bool failed = ListOutput(editor, notReplaced, args.project.quiet);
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
