// A particle group's motion file and particle objects.
#include "editor/particle_group_files.h"

#include <memory>
#include <new>
#include <optional>

#include "editor/particle_group_item.h"
#include "files/object_writer.h"

namespace nimbrel {

namespace {

// The group's file with the extension, whether or not the name is a plain file name; the
// failure line names it either way.
std::string GroupFile(std::string_view directory, const CParticleGroup& group, std::string_view extension)
{
    return OutputBasePath(directory, group.Name()) + std::string(extension);
}

}  // namespace

std::string MotionFilePath(std::string_view directory, const CParticleGroup& group)
{
    if (!IsPlainFileName(group.Name())) return std::string();
    return GroupFile(directory, group, ".nbm");
}

CMotionRecorder* GroupMotionRecorder(const CParticleGroup& group)
{
    return dynamic_cast<CMotionRecorder*>(group.Recorder());
}

int BeginGroupRecording(CParticleGroup& group, std::string_view directory, ReportList& report)
{
    group.CloseRecorder();
    const std::string path = MotionFilePath(directory, group);
    if (path.empty()) {
        AddReportLine(report, MotionFileFailureText(GroupFile(directory, group, ".nbm")));
        return kWriteFailed;
    }
    auto recorder = std::unique_ptr<CMotionRecorder>(new (std::nothrow) CMotionRecorder(group.Particles()));
    if (!recorder || recorder->Open(path) != 0) {
        AddReportLine(report, MotionFileFailureText(path));
        return kWriteFailed;
    }
    group.AttachRecorder(std::move(recorder));
    return 0;
}

int RecordGroupFrame(CParticleGroup& group, ReportList& report)
{
    CMotionRecorder* recorder = GroupMotionRecorder(group);
    if (!recorder) return 0;
    if (recorder->WriteFrame() == 0) return 0;
    const std::string path = recorder->Path();
    group.CloseRecorder();
    AddReportLine(report, MotionFileFailureText(path));
    return kWriteFailed;
}

int EndGroupRecording(CParticleGroup& group, ReportList& report)
{
    CMotionRecorder* recorder = GroupMotionRecorder(group);
    const int result = recorder ? recorder->Close() : 0;
    const std::string path = recorder ? recorder->Path() : std::string();
    group.CloseRecorder();
    if (result == 0) return 0;
    AddReportLine(report, MotionFileFailureText(path));
    return kWriteFailed;
}

int CreateGroupObjects(const CParticleGroup& group, std::string_view directory, ReportList& report)
{
    const std::string base = OutputBasePath(directory, group.Name());
    int result = kWriteFailed;
    // An empty name is refused by the writer itself, as missing input.
    if (group.Name().empty() || IsPlainFileName(group.Name())) {
        std::optional<std::string_view> shader;
        if (group.ObjectSettings().attachPlugin) shader = kShaderPluginName;
        result = WriteParticleObjects(group.Particles().Capacity(), base, group.Name(), shader, report);
    }
    AddReportLine(report, result == 0 ? std::string("Operation successful.")
                                      : "Unable to create particle object files for '" + base + "'.");
    return result;
}

}  // namespace nimbrel
