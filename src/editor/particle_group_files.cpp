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

constexpr const char* kNothingWritten = ": nothing written for it";

// Why the group writes no files although its name is good: the memory for its particles could
// not be had, so its set is empty; empty when its particles are there.
std::string MemoryProblem(const CParticleGroup& group)
{
    if (group.Particles().Capacity() == group.RequestedCount()) return std::string();
    return "memory for the " + std::to_string(group.RequestedCount()) + " particles of group \"" + group.Name() +
           "\" could not be had" + kNothingWritten;
}

// The failure line of a motion file, with the recorder's reason.
void AddMotionFailure(ReportList& report, const CMotionRecorder& recorder)
{
    AddFailedLine(report, MotionFileFailureText(recorder.Path(), recorder.Reason()), recorder.Path(),
                  recorder.Reason());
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
        AddRefusedLine(report, MotionFileFailureText(GroupFile(directory, group, ".nbm")),
                       GroupNameProblem(group.Name()) + kNothingWritten);
        return kWriteFailed;
    }
    // An empty set standing for particles that could not be allocated would replace a good
    // motion file with one of no particles.
    if (const std::string problem = MemoryProblem(group); !problem.empty()) {
        AddRefusedLine(report, MotionFileFailureText(path, "Out of memory"), problem);
        return kWriteFailed;
    }
    auto recorder = std::unique_ptr<CMotionRecorder>(new (std::nothrow) CMotionRecorder(group.Particles()));
    if (!recorder) {
        AddFailedLine(report, MotionFileFailureText(path, "Out of memory"), path, "Out of memory");
        return kWriteFailed;
    }
    if (recorder->Open(path) != 0) {
        AddMotionFailure(report, *recorder);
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
    // What was written is dropped, so the old file stays whole.
    recorder->Discard();
    AddMotionFailure(report, *recorder);
    group.CloseRecorder();
    return kWriteFailed;
}

int EndGroupRecording(CParticleGroup& group, ReportList& report)
{
    CMotionRecorder* recorder = GroupMotionRecorder(group);
    const int result = recorder ? recorder->Close() : 0;
    if (result != 0) AddMotionFailure(report, *recorder);
    group.CloseRecorder();
    return result == 0 ? 0 : kWriteFailed;
}

void DiscardGroupRecording(CParticleGroup& group)
{
    if (CMotionRecorder* recorder = GroupMotionRecorder(group)) recorder->Discard();
    group.CloseRecorder();
}

int CreateGroupObjects(const CParticleGroup& group, std::string_view directory, ReportList& report)
{
    const std::string base = OutputBasePath(directory, group.Name());
    const uint32_t count = group.Particles().Capacity();
    int result = kWriteFailed;
    // An empty name is refused by the writer itself, as missing input.
    if (group.Name().empty() || IsPlainFileName(group.Name())) {
        std::optional<std::string_view> shader;
        if (group.ObjectSettings().attachPlugin) shader = kShaderPluginName;
        result = WriteParticleObjects(count, base, group.Name(), shader, report);
    }
    const std::string closing =
        result == 0 ? std::string("Operation successful.") : "Unable to create particle object files for '" + base + "'.";
    // A refused group gets the reason on its closing line; a write failure has its own lines.
    std::string refusal = GroupNameProblem(group.Name());
    if (!refusal.empty()) refusal += kNothingWritten;
    else if (!MemoryProblem(group).empty()) refusal = MemoryProblem(group);
    else if (count == 0) refusal = "group \"" + group.Name() + "\" has no particles: no object written for it";
    if (!refusal.empty()) AddRefusedLine(report, closing, refusal);
    else AddReportLine(report, closing, result == 0 ? ReportKind::kNote : ReportKind::kError);
    return result;
}

}  // namespace nimbrel
