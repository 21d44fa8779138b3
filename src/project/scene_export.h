// Scene export: the host's scene file (".lws", LWSC text with CR LF line ends) that loads the
// particle object of every group and attaches the playback plug-in with the group's motion
// file, and the file dialog step of "Create Scene for Particle Groups...".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/iff_writer.h"
#include "files/report.h"

namespace nimbrel {

class Prompts;

struct SceneSettings {
    std::string outputDirectory;   // where the groups' object and motion files are
    std::string contentDirectory;  // the scene's paths are relative to it where they lie in it
    int32_t startFrame = 0;
    int32_t stopFrame = 0;         // 0 or less: no stop, no "LastFrame" line; nor when not above start
};

// A particle group as the scene loads it: its name and its particle count, which tells how
// many objects it is split into.
struct SceneGroup {
    std::string name;
    uint32_t particles = 0;
};

// The scene text for the groups, in the given order: per group, every one of its objects
// (ParticleObjectParts) in object order, each with its own plug-in block naming the group's
// motion file. A group without particles has no object and so no block. A group whose name
// cannot be a file name (IsPlainFileName) gets no block; its name is added to `refused` when
// given.
std::string SceneFileText(const std::vector<SceneGroup>& groups, const SceneSettings& settings,
                          std::vector<std::string>* refused = nullptr);

// Replaces `path` with the scene once it is complete (an old scene stays on failure). Adds
// "Created " and the path when the whole file was written, else "Unable to create scene file
// '%1'." with the reason; and for every group left out, "Unable to add particle group '%1' to
// the scene: its name is not a valid file name.". Returns 0, or kWriteFailed when the file
// failed or a group was left out.
int WriteSceneFile(const std::string& path, const std::vector<SceneGroup>& groups, const SceneSettings& settings,
                   ReportList& report);

std::string SceneFileFailureText(std::string_view path, std::string_view reason = {});

// Asks for the scene file with the save dialog ("Scenes (*.lws)|*.lws|All Files (*.*)|*.*||",
// default extension ".lws", overwrite prompt, the folder must exist, read-only box hidden),
// starting from `remembered` split at its last separator or colon. Returns false when
// cancelled; else `path` holds the chosen file.
bool AskSceneFile(Prompts& prompts, std::string_view remembered, std::string& path);

}  // namespace nimbrel
