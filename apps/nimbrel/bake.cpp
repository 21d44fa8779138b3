// nimbrel bake: what a user does in the editor to bake a project: reset, press Record (the
// overwrite question answered Yes), play to the stop frame, release Record, "Create Object
// Now" for every group, "Create Scene for Particle Groups...".
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "files/iff_writer.h"
#include "host/main_dialog.h"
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
    "  --oversampling N    simulation substeps per frame, at least 1\n"
    "  --threads N         threads that share the simulation (default: the machine's\n"
    "                      processors); the files are the same for every count\n"
    "  --fps N             the scene's frame rate (default 30)\n"
    "  --content DIR       the host's content folder (default: the current folder)\n"
    "  --settings DIR      folder of the editor's settings (default: ~/.config/Orrimax/Nimbrel)\n"
    "  --scene FILE.lws    the scene file (default: DIR/<project name>.lws, default.lws\n"
    "                      for the default project)\n"
    "  --no-objects        write no object files\n"
    "  --no-scene          write no scene file\n"
    "  --quiet             list nothing; only errors are printed\n"
    "\n"
    "Exit status: 0 when every file was written, 1 when some file could not be written\n"
    "(the others are), 2 for wrong arguments or an unreadable project.\n";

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
    }
    void End()
    {
        if (shown_) std::fputc('\n', stderr);
        shown_ = false;
    }

private:
    bool on_;
    int32_t first_;
    int32_t last_;
    bool shown_ = false;
};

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

    editor.ClearOutput();
    editor.ClickReset();
    editor.ClickRecord();
    const int32_t first = transport.CurrentFrame();
    ProgressBar bar(!args.project.quiet && isatty(STDERR_FILENO), first, transport.StopFrame());
    bar.Show(first);
    if (transport.RecordPushed()) editor.PlayToStop([&] { bar.Show(transport.CurrentFrame()); });
    bar.End();
    const int32_t last = transport.CurrentFrame();
    if (transport.RecordPushed()) editor.ClickRecord();

    if (args.objects) editor.CreateObjectsForAllGroups();
    if (args.sceneFile)
        editor.CreateScene(args.scene ? *args.scene : OutputBasePath(outDir, ProjectName(args) + ".lws"));

    for (const OutputNote& note : editor.Output()) {
        if (note.failure) Error(note.text);
        else if (!args.project.quiet) std::cout << note.text << '\n';
    }
    const size_t groups = editor.ParticleGroupNames().size();
    if (!args.project.quiet)
        std::cout << "Recorded frames " << first << " to " << (last - 1) << " (" << (last - first) << " frames) of "
                  << groups << (groups == 1 ? " particle group" : " particle groups") << '\n';
    return editor.OutputFailures() > 0 ? kExitWriteFailed : kExitOk;
}

}  // namespace

int RunBake(const std::vector<std::string>& list)
{
    BakeArgs args;
    if (const int status = ReadBakeArgs(list, args); status != kExitOk) return status;
    SessionArgs session{args.project.fps, args.project.content, args.project.settings};
    return RunEditorSession(session, [&](CMainDialog& editor) { return Bake(editor, args); });
}

}  // namespace tool
}  // namespace nimbrel
