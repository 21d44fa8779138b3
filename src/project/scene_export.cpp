// Scene export: the scene's lines, writing them with failures reported, the file dialog.
#include "project/scene_export.h"

#include "files/atomic_file.h"
#include "files/object_writer.h"
#include "platform/ui/prompts.h"
#include "project/directories.h"

namespace nimbrel {

namespace {

constexpr const char* kLineEnd = "\r\n";

void Line(std::string& out, std::string_view text)
{
    out += text;
    out += kLineEnd;
}

}  // namespace

std::string SceneFileText(const std::vector<SceneGroup>& groups, const SceneSettings& settings,
                          std::vector<std::string>* refused)
{
    std::string out;
    Line(out, "LWSC");
    Line(out, "1");
    Line(out, "");
    Line(out, "FirstFrame 0");
    for (const SceneGroup& group : groups) {
        if (!IsPlainFileName(group.name)) {
            if (refused) refused->push_back(group.name);
            continue;
        }
        const std::string base = OutputBasePath(settings.outputDirectory, group.name);
        const std::string motion = MakeRelative(base + ".nbm", settings.contentDirectory);
        // Every object the group is split into, each moved by the group's motion file; a
        // group without particles has no object to load.
        for (const ParticleObjectPart& part : ParticleObjectParts(group.particles)) {
            Line(out, "LoadObject " + MakeRelative(base + part.suffix + ".lwo", settings.contentDirectory));
            Line(out, "Plugin DisplacementHandler 1 Nimbrel");
            Line(out, "MotionDataFile \"" + motion + "\"");
            Line(out, "DeadBehindCamera 1");
            Line(out, "FirstFrame " + std::to_string(settings.startFrame));
            // A stop frame of 0 or less means playback never stops, so the motion has no last
            // frame to name even when the start frame lies below it.
            if (settings.stopFrame > 0 && settings.startFrame < settings.stopFrame)
                Line(out, "LastFrame " + std::to_string(settings.stopFrame));
            Line(out, "NimbreEnd");
            Line(out, "EndPlugin");
            Line(out, "");
        }
    }
    Line(out, "Antialiasing 1");
    Line(out, "MotionBlur 2");
    return out;
}

std::string SceneFileFailureText(std::string_view path, std::string_view reason)
{
    std::string text = "Unable to create scene file '" + std::string(path) + "'.";
    if (!reason.empty()) text += " " + std::string(reason) + ".";
    return text;
}

int WriteSceneFile(const std::string& path, const std::vector<SceneGroup>& groups, const SceneSettings& settings,
                   ReportList& report)
{
    std::vector<std::string> refused;
    const std::string text = SceneFileText(groups, settings, &refused);

    std::string reason;
    const bool written = WriteWholeFile(path, text, &reason);
    if (written) AddCreatedLine(report, path);
    else AddFailedLine(report, SceneFileFailureText(path, reason), path, reason);
    for (const std::string& name : refused) {
        AddRefusedLine(report, "Unable to add particle group '" + name + "' to the scene: its name is not a valid file name.",
                       GroupNameProblem(name) + ": nothing written for it");
    }
    return written && refused.empty() ? 0 : kWriteFailed;
}

bool AskSceneFile(Prompts& prompts, std::string_view remembered, std::string& path)
{
    FileDialogRequest request;
    request.save = true;
    request.filter = "Scenes (*.lws)|*.lws|All Files (*.*)|*.*||";
    request.defaultExtension = ".lws";
    request.fileName = FileNamePart(remembered);
    request.initialFolder = std::string(remembered.substr(0, remembered.size() - request.fileName.size()));
    request.flags = kFileOverwritePrompt | kFilePathMustExist | kFileHideReadOnly;
    std::vector<std::string> paths;
    if (!prompts.FileDialog(request, paths) || paths.empty()) return false;
    path = paths.front();
    return true;
}

}  // namespace nimbrel
