// The output files of a particle group: its motion file while it records (begin, record a
// frame, end), which the editor's recording hooks run for every group, and "Create Object
// Now", which writes the group's particle objects.
#pragma once

#include <string>
#include <string_view>

#include "files/iff_writer.h"
#include "files/report.h"
#include "files/motion_recorder.h"

namespace nimbrel {

class CParticleGroup;

// The group's motion file: the directory, a separator unless it ends with one, the name,
// ".nbm". Empty when the group's name cannot be a file name (IsPlainFileName).
std::string MotionFilePath(std::string_view directory, const CParticleGroup& group);

// The group's motion recorder, or null when it is not recording.
CMotionRecorder* GroupMotionRecorder(const CParticleGroup& group);

// Begins recording one group: finishes a recorder it has, then opens its motion file in
// `directory` and attaches the recorder. On failure (the name is not a plain file name, the
// file cannot be created) the group has no recorder, the failure line is added to `report`
// and kWriteFailed is returned.
int BeginGroupRecording(CParticleGroup& group, std::string_view directory, ReportList& report);
// Writes one frame when the group records (0 without a recorder). When the write fails the
// recording is discarded (an old motion file stays), the failure line with the reason is
// added and kWriteFailed returned, so a full disk is reported once, not once per frame.
int RecordGroupFrame(CParticleGroup& group, ReportList& report);
// Finishes and discards the group's recorder; 0 when there was none or its file is complete,
// else the failure line is added and kWriteFailed returned.
int EndGroupRecording(CParticleGroup& group, ReportList& report);
// Ends the group's recording without a file (an interrupted bake): the old motion file stays.
void DiscardGroupRecording(CParticleGroup& group);

// "Create Object Now": the group's objects in `directory`, named after the group, with the
// shader plug-in when the group's object settings attach it; then "Operation successful." or
// "Unable to create particle object files for '%1'." with the base path. A group name that
// is not a plain file name (IsPlainFileName) writes nothing and gets the failure line.
int CreateGroupObjects(const CParticleGroup& group, std::string_view directory, ReportList& report);

}  // namespace nimbrel
