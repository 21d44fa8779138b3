// The recording hooks that the transport runs on the particle group page, each over every
// group: begin (the overwrite question, then a motion file per group), record a frame, end.
// Failures are shown through the prompts and added to the report; the other groups go on.
#pragma once

#include <string_view>

#include "files/report.h"

namespace nimbrel {

class CItemPage;
class CNotificationSink;
class Prompts;

// Caption of the editor's message boxes: the product title.
inline constexpr const char* kProductTitle = "Nimbrel Create";
inline constexpr const char* kRecordOverQuestion =
    "Are you sure you want to record over existing .NBM files for current particle groups?";

// Sends NM_PAUSE and makes `directory` when it is missing. When a group's motion file exists
// already, asks the overwrite question (Yes, No); No: sends NM_RESUME and returns 0. Then
// begins recording every group of the page into `directory`; a group whose file cannot be
// made gets the failure message (OK) and records nothing (counted in `failures`); returns 1.
// Without prompts the question counts as declined.
int BeginRecordingAllGroups(const CItemPage& groups, std::string_view directory, Prompts* prompts,
                            CNotificationSink* sink, ReportList& report, int* failures = nullptr);
// Every recording group writes the current frame. A group whose write fails stops recording
// with the failure message. Returns how many failed.
int RecordFrameAllGroups(const CItemPage& groups, Prompts* prompts, ReportList& report);
// Every group finishes and discards its recorder; a complete file adds "Created " and its path,
// an incomplete one the failure message. Returns how many failed.
int EndRecordingAllGroups(const CItemPage& groups, Prompts* prompts, ReportList& report);
// Every group ends its recording without a file, so the old motion files stay (a stopped
// bake). Release the Record button afterwards: it then finds nothing to finish.
void DiscardRecordingAllGroups(const CItemPage& groups);

}  // namespace nimbrel
