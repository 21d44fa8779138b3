// Recording over all particle groups of the page.
#include "shell/recording.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "editor/particle_group_files.h"
#include "editor/particle_group_item.h"
#include "files/motion_recorder.h"
#include "platform/ui/prompts.h"
#include "platform/ui/ui_types.h"
#include "project/item_page.h"
#include "project/notifications.h"

namespace nimbrel {

namespace {

// Shows every line added to `report` since `from` as a failure message.
void ShowFailures(Prompts* prompts, const ReportList& report, size_t from)
{
    if (!prompts) return;
    for (size_t i = from; i < report.size(); ++i) prompts->MessageBox(report[i].text, kProductTitle, MessageButtons::kOk);
}

template <typename Visit>
void ForEachGroup(const CItemPage& groups, Visit visit)
{
    for (auto& entry : groups.Instances())
        if (CParticleGroup* group = entry.object ? entry.object->AsParticleGroup() : nullptr) visit(*group);
}

}  // namespace

int BeginRecordingAllGroups(const CItemPage& groups, std::string_view directory, Prompts* prompts,
                            CNotificationSink* sink, ReportList& report, int* failures)
{
    if (sink) sink->SendNotification(NM_PAUSE, nullptr);
    // A missing output folder is made; one that cannot be made shows as the files' failures.
    std::error_code ec;
    if (!directory.empty()) std::filesystem::create_directories(std::filesystem::path(directory), ec);
    bool overwrites = false;
    ForEachGroup(groups, [&](CParticleGroup& group) {
        const std::string path = MotionFilePath(directory, group);
        overwrites = overwrites || (!path.empty() && std::filesystem::exists(path, ec));
    });
    if (overwrites) {
        const int answer = prompts ? prompts->MessageBox(kRecordOverQuestion, kProductTitle, MessageButtons::kYesNo) : kIdNo;
        if (answer != kIdYes) {
            if (sink) sink->SendNotification(NM_RESUME, nullptr);
            return 0;
        }
    }
    ForEachGroup(groups, [&](CParticleGroup& group) {
        const size_t from = report.size();
        if (BeginGroupRecording(group, directory, report) != 0) {
            if (failures) ++*failures;
            ShowFailures(prompts, report, from);
        }
    });
    return 1;
}

int RecordFrameAllGroups(const CItemPage& groups, Prompts* prompts, ReportList& report)
{
    int failures = 0;
    ForEachGroup(groups, [&](CParticleGroup& group) {
        const size_t from = report.size();
        if (RecordGroupFrame(group, report) != 0) {
            ++failures;
            ShowFailures(prompts, report, from);
        }
    });
    return failures;
}

int EndRecordingAllGroups(const CItemPage& groups, Prompts* prompts, ReportList& report)
{
    int failures = 0;
    ForEachGroup(groups, [&](CParticleGroup& group) {
        const CMotionRecorder* recorder = GroupMotionRecorder(group);
        const std::string path = recorder ? recorder->Path() : std::string();
        const size_t from = report.size();
        if (EndGroupRecording(group, report) != 0) {
            ++failures;
            ShowFailures(prompts, report, from);
        } else if (!path.empty()) {
            AddCreatedLine(report, path);
        }
    });
    return failures;
}

void DiscardRecordingAllGroups(const CItemPage& groups)
{
    ForEachGroup(groups, [](CParticleGroup& group) { DiscardGroupRecording(group); });
}

}  // namespace nimbrel
