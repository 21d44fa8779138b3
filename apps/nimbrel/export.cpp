// nimbrel export: simulates the project as a bake does (reset, then every frame from the start
// frame to the stop frame) and writes every particle group's motion as a time-sampled USD text
// layer, GROUP.usda, instead of the motion, object and scene files.
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "commands.h"
#include "editor/particle_group_item.h"
#include "files/iff_writer.h"
#include "files/usd_points_writer.h"
#include "project/directories.h"
#include "project/program_lists.h"
#include "shell/main_dialog.h"

namespace nimbrel {
namespace tool {

const char* const kExportHelp =
    "usage: nimbrel export [PROJECT.prj] [options]\n"
    "\n"
    "Simulates the project from its start frame to its stop frame, as nimbrel bake does, and\n"
    "writes every particle group as a USD text layer:\n"
    "  GROUP.usda  a Points prim with points, velocities (metres per second), ids (the\n"
    "              particle's index), widths, extent and displayColor, one time sample per\n"
    "              recorded frame; only born particles are in a frame's arrays\n"
    "Coordinates are metres, y up, right-handed: the host's left-handed z is negated.\n"
    "Without PROJECT the built-in default project is exported.\n"
    "\n"
    "options:\n"
    "  --out DIR           folder for the layers (made when missing); default: the project's\n"
    "                      output path\n"
    "  --width M           diameter in metres of a particle of size 1 (default 0.04); a\n"
    "                      particle's width is its size times M\n"
    "  --start F, --stop F, --oversampling N, --threads N, --fps N, --content DIR,\n"
    "  --settings DIR, --host-scene FILE.lws, --quiet\n"
    "                      as for nimbrel bake\n"
    "\n"
    "The frame rate is the layers' timeCodesPerSecond and framesPerSecond; the layers are the\n"
    "same for every thread count. An old layer is replaced only by a complete one.\n"
    "\n"
    "Exit status: 0 when every layer was written, 1 when some could not be (the others are),\n"
    "2 for wrong arguments or an unreadable project or host scene.\n";

namespace {

struct ExportArgs {
    ProjectArgs project;
    std::optional<std::string> out;
    double width = 0.04;
};

int ReadExportArgs(const std::vector<std::string>& list, ExportArgs& args)
{
    ArgReader reader(list);
    while (!reader.Done()) {
        std::string value;
        if (reader.Is("--out")) {
            if (!ReadOutFolder(reader, args.out)) return kExitUsage;
            continue;
        }
        if (reader.Is("--width")) {
            if (!reader.Value(value)) return kExitUsage;
            if (!ParsePositiveReal(value, args.width)) {
                Error("--width wants a diameter in metres above 0, not '" + value + "'");
                return kExitUsage;
            }
            continue;
        }
        const int taken = ReadProjectArg(reader, args.project);
        if (taken < 0) return kExitUsage;
        if (taken == 0) {
            Error("unknown option '" + reader.Peek() + "' (see nimbrel export --help)");
            return kExitUsage;
        }
    }
    return kExitOk;
}

struct GroupLayer {
    std::string name;
    std::unique_ptr<CUsdPointsWriter> writer;
};

int Export(CMainDialog& editor, const ExportArgs& args)
{
    namespace fs = std::filesystem;
    if (const int status = PrepareProject(editor, args.project); status != kExitOk) return status;
    CTransport& transport = editor.Transport();
    const int32_t first = transport.StartFrame();
    const int32_t stop = transport.StopFrame();
    if (stop <= first) {
        Error("the stop frame (" + std::to_string(stop) + ") is not above the start frame (" + std::to_string(first) +
              "): give the last frame with --stop F");
        return kExitUsage;
    }
    std::error_code ec;
    const std::string outDir = args.out ? *args.out : editor.ProjectOptions().outputDirectory;
    if (!outDir.empty()) fs::create_directories(outDir, ec);

    // No layer may replace the project or the host scene.
    std::vector<std::string> planned;
    for (auto& entry : ParticleGroupList())
        if (entry.object && entry.object->AsParticleGroup()) planned.push_back(OutputBasePath(outDir, entry.name + ".usda"));
    if (RefuseOutputsOverInputs(planned, args.project)) return kExitUsage;

    int status = kExitOk;
    std::vector<GroupLayer> layers;
    for (auto& entry : ParticleGroupList()) {
        CParticleGroup* group = entry.object ? entry.object->AsParticleGroup() : nullptr;
        if (!group) continue;
        if (const std::string problem = GroupNameProblem(entry.name); !problem.empty()) {
            Error(problem + ": nothing written for it");
            status = kExitWriteFailed;
            continue;
        }
        UsdPointsOptions options;
        options.groupName = entry.name;
        options.framesPerSecond = transport.FramesPerSecond();
        options.widthPerSize = args.width;
        options.expectedFrames = static_cast<uint32_t>(int64_t{stop} - first);
        GroupLayer layer{entry.name, std::make_unique<CUsdPointsWriter>(group->Particles())};
        const std::string path = OutputBasePath(outDir, entry.name + ".usda");
        if (!layer.writer->Open(path, options)) {
            Error("cannot write " + ShownPath(path) + ": " + layer.writer->Reason());
            status = kExitWriteFailed;
            continue;
        }
        layers.push_back(std::move(layer));
    }

    // The frames a bake records: from the start frame to the one before the stop frame; the
    // stop frame's state gives the last frame's velocities.
    editor.SetPreviewSwitch(false);
    editor.ClickReset();
    for (int32_t frame = first; frame < stop; ++frame) {
        if (transport.CurrentFrame() != frame) {
            Error("the simulation did not reach frame " + std::to_string(frame));
            return kExitUsage;
        }
        for (GroupLayer& layer : layers) layer.writer->AddFrame(frame);
        editor.ClickStep();
    }
    for (GroupLayer& layer : layers) {
        if (layer.writer->Close()) {
            if (!args.project.quiet) std::cout << Escaped("Created " + ShownPath(layer.writer->Path())) << '\n';
        } else {
            Error("cannot write " + ShownPath(layer.writer->Path()) + ": " + layer.writer->Reason());
            status = kExitWriteFailed;
        }
    }
    if (!args.project.quiet)
        std::cout << "Exported frames " << first << " to " << (stop - 1) << " (" << (stop - first) << " frames) of "
                  << layers.size() << (layers.size() == 1 ? " particle group" : " particle groups") << '\n';
    return status;
}

}  // namespace

int RunExport(const std::vector<std::string>& list)
{
    ExportArgs args;
    if (const int status = ReadExportArgs(list, args); status != kExitOk) return status;
    const SessionArgs session = SessionOf(args.project);
    return RunEditorSession(session, [&](CMainDialog& editor) { return Export(editor, args); });
}

}  // namespace tool
}  // namespace nimbrel
