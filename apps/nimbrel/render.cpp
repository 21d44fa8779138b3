// nimbrel render: simulates from the start frame to a frame and writes the preview, drawn as
// the editor draws it, from a camera source or the default view, to a PNG file; or, with
// --frames, a picture of every frame of a range in one simulation pass (flipbook.cpp).
#include <filesystem>
#include <iostream>

#include "commands.h"
#include "shell/main_dialog.h"
#include "files/png_file.h"

namespace nimbrel {
namespace tool {

const char* const kRenderHelp =
    "usage: nimbrel render [PROJECT.prj] --frame F -o FILE.png [options]\n"
    "       nimbrel render [PROJECT.prj] --frames A-B -o DIR/NAME_%04d.png [options]\n"
    "\n"
    "Simulates the project from its start frame to frame F and writes the wireframe preview\n"
    "at that frame to a PNG file. With --frames, every frame from A to B is written in one\n"
    "pass, each to the file name with its frame number in place of the %d directive (%04d:\n"
    "four digits with leading zeros; %% stands for %). Without PROJECT the built-in default\n"
    "project is used.\n"
    "\n"
    "options:\n"
    "  --frame F           the frame to show (from the start frame to a stop frame)\n"
    "  --frames A-B        the frames to show, A to B\n"
    "  -o, --output FILE   the PNG file to write\n"
    "  --view NAME         look through the camera source NAME (a camera or a fountain\n"
    "                      emitter); default: the editor's default view\n"
    "  --size WxH          the picture's size in pixels (default 640x480)\n"
    "  --start F, --stop F, --oversampling N, --threads N, --fps N, --content DIR,\n"
    "  --settings DIR, --host-scene FILE.lws, --quiet\n"
    "                      as for nimbrel bake\n"
    "\n"
    "An old FILE is replaced only by a complete picture.\n"
    "\n"
    "Exit status: 0 when every picture was written, 1 when one could not be written (the\n"
    "others are), 2 for wrong arguments or an unreadable project or host scene.\n";

namespace {

struct RenderArgs {
    ProjectArgs project;
    std::optional<int32_t> frame;
    std::optional<std::pair<int32_t, int32_t>> frames;  // --frames A-B
    std::optional<std::string> view;
    std::string output;
    int width = 640;
    int height = 480;
};

bool ParseSize(const std::string& text, int& width, int& height)
{
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    uint32_t w = 0, h = 0;
    if (!ParseUnsigned(text.substr(0, x), w) || !ParseUnsigned(text.substr(x + 1), h)) return false;
    // The renderer's image (one pixel larger) must stay within the drawing layer's limit.
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

int ReadRenderArgs(const std::vector<std::string>& list, RenderArgs& args)
{
    ArgReader reader(list);
    while (!reader.Done()) {
        std::string value;
        if (reader.Is("--frame")) {
            if (!reader.Value(value)) return kExitUsage;
            int32_t frame = 0;
            if (!ParseInt32(value, frame)) {
                Error("--frame wants a whole frame number, not '" + value + "'");
                return kExitUsage;
            }
            args.frame = frame;
            continue;
        }
        if (reader.Is("--frames")) {
            if (!reader.Value(value)) return kExitUsage;
            std::pair<int32_t, int32_t> range;
            if (!ParseFrameRange(value, range)) {
                Error("--frames wants two whole frame numbers A-B with A not above B, not '" + value + "'");
                return kExitUsage;
            }
            args.frames = range;
            continue;
        }
        if (reader.Is("-o") || reader.Is("--output")) {
            if (!reader.Value(value)) return kExitUsage;
            args.output = value;
            continue;
        }
        if (reader.Is("--view")) {
            if (!reader.Value(value)) return kExitUsage;
            args.view = value;
            continue;
        }
        if (reader.Is("--size")) {
            if (!reader.Value(value)) return kExitUsage;
            if (!ParseSize(value, args.width, args.height)) {
                Error("--size wants WIDTHxHEIGHT from 1x1 to 8192x8192, not '" + value + "'");
                return kExitUsage;
            }
            continue;
        }
        const int taken = ReadProjectArg(reader, args.project);
        if (taken < 0) return kExitUsage;
        if (taken == 0) {
            Error("unknown option '" + reader.Peek() + "' (see nimbrel render --help)");
            return kExitUsage;
        }
    }
    if (args.frame.has_value() == args.frames.has_value()) {
        Error(args.frame ? "give either --frame F or --frames A-B, not both" : "render needs the frame to show: --frame F");
        return kExitUsage;
    }
    if (args.output.empty()) {
        Error("render needs the picture's file: -o FILE.png");
        return kExitUsage;
    }
    if (args.frames && !IsFramePattern(args.output)) {
        Error("with --frames the file name needs the frame number's place, a %d directive such as %04d, not '" +
              args.output + "'");
        return kExitUsage;
    }
    return kExitOk;
}

int Render(CMainDialog& editor, const RenderArgs& args)
{
    const int32_t frame = args.frame ? *args.frame : args.frames->first;
    const int32_t last = args.frame ? *args.frame : args.frames->second;
    // A picture never takes the place of the project or the host scene.
    // (Of a very long sequence, the names of its first and last 10,000 frames.)
    std::vector<std::string> pictures;
    if (args.frame) pictures.push_back(args.output);
    else
        for (int64_t f = frame; f <= last; ++f) {
            if (f - frame == 10000 && last - f >= 10000) f = last - 9999;
            pictures.push_back(FrameFileName(args.output, static_cast<int32_t>(f)));
        }
    if (RefuseOutputsOverInputs(pictures, args.project)) return kExitUsage;
    if (const int status = PrepareProject(editor, args.project); status != kExitOk) return status;
    CTransport& transport = editor.Transport();
    if (frame < transport.StartFrame()) {
        Error("frame " + std::to_string(frame) + " lies before the start frame (" +
              std::to_string(transport.StartFrame()) + ")");
        return kExitUsage;
    }
    if (transport.StopFrame() > 0 && last > transport.StopFrame()) {
        Error("frame " + std::to_string(last) + " lies beyond the stop frame (" +
              std::to_string(transport.StopFrame()) + "): give a later one with --stop F");
        return kExitUsage;
    }
    if (args.view) {
        if (!editor.SelectCameraSource(*args.view)) {
            std::string names;
            for (const std::string& name : editor.ViewSourceList().Texts()) names += (names.empty() ? "" : ", ") + name;
            Error("the project has no camera source named '" + *args.view + "' (it has: " +
                  (editor.ViewSourceList().ShowsNone() ? std::string("none") : names) + ")");
            return kExitUsage;
        }
    } else {
        editor.SelectCameraSource(-1);
    }

    // The frames are simulated without drawing; the picture is drawn once, at the frame.
    editor.SetPreviewSwitch(false);
    if (!editor.Preview().Attach(args.width + 2, args.height + 2)) {
        Error("a picture of " + std::to_string(args.width) + "x" + std::to_string(args.height) + " cannot be made");
        return kExitUsage;
    }
    if (args.frames) return RenderFrames(editor, frame, last, args.output, args.project.quiet);
    if (!editor.SimulateToFrame(frame)) {
        Error("the simulation did not reach frame " + std::to_string(frame));
        return kExitUsage;
    }
    editor.RefreshPreview();
    // A link at the picture's name is replaced, not written through (one to a device is).
    std::error_code ec;
    if (std::filesystem::is_symlink(args.output, ec)) {
        const std::filesystem::file_status target = std::filesystem::status(args.output, ec);
        if (ec || !std::filesystem::exists(target) || std::filesystem::is_regular_file(target) ||
            std::filesystem::is_directory(target))
            Note(ShownPath(args.output) + " is a symbolic link (to " +
                 std::filesystem::read_symlink(args.output, ec).string() +
                 "): the link itself is replaced; what it points to is left alone");
    }
    std::string error;
    if (!WritePng(args.output, editor.Preview().AreaImage(), PngChannels::kRgb, &error)) {
        Error("cannot write " + ShownPath(args.output) + ": " + error);
        return kExitWriteFailed;
    }
    if (!args.project.quiet)
        std::cout << Escaped("Created " + ShownPath(args.output)) << " (" << args.width << "x" << args.height << ", frame "
                  << frame << ")\n";
    return kExitOk;
}

}  // namespace

int RunRender(const std::vector<std::string>& list)
{
    RenderArgs args;
    if (const int status = ReadRenderArgs(list, args); status != kExitOk) return status;
    const SessionArgs session = SessionOf(args.project);
    return RunEditorSession(session, [&](CMainDialog& editor) { return Render(editor, args); });
}

}  // namespace tool
}  // namespace nimbrel
