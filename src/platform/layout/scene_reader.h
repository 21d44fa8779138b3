// Reading the animator's scene files (text "LWSC", versions 1 to 5) into a plain description
// of their objects, lights and cameras with names, motions, pivot points, parents and targets,
// and filling a stand-in host from it. What else a scene holds is passed over. A malformed
// scene is refused with "FILE:LINE: reason"; what is read but cannot be followed exactly is
// told in warnings of the same form.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "geometry/vector3d.h"
#include "host_api/host_interface.h"
#include "platform/layout/motion_curve.h"

namespace nimbrel {

class CStandInHost;

struct SceneItem {
    int type = NB_ITEM_OBJECT;  // NB_ITEM_OBJECT, NB_ITEM_LIGHT or NB_ITEM_CAMERA
    std::string name;           // an object's is its file name without folder and extension
    ItemMotion motion;          // rotations in radians
    Vector3D pivot;
    int parent = -1;            // index into SceneDescription::items, -1 for none
    int target = -1;
    int line = 0;               // where the item begins in the file
};

// The frame rates a scene (and the tool's --fps) may give: a frame at most every 1000 seconds,
// at most 1000 frames a second.
inline constexpr double kMinFramesPerSecond = 0.001;
inline constexpr double kMaxFramesPerSecond = 1000.0;

struct SceneDescription {
    int version = 0;
    std::optional<double> framesPerSecond;
    std::vector<SceneItem> items;  // in file order; parents never form a loop
    // "FILE:LINE: text", in file order: a span or behaviour of a kind no evaluation is known
    // for (once per channel), a block inside an envelope that is not evaluated, a second key
    // at the time of another in the same channel (the later one is kept).
    std::vector<std::string> warnings;
};

// Reads a scene; `fileName` only names it in the message. Returns false with
// "fileName:LINE: reason" in `error` (and `scene` in an unspecified state) when the scene is
// malformed: not a scene, an unknown version, a motion announcing more keys or channels than
// it gives, a channel number outside the motion's channels, a block cut off by the end of the
// file, a parent or target that does not exist, a parent loop, a number that is not finite.
bool ReadScene(std::istream& in, const std::string& fileName, SceneDescription& scene, std::string& error);
// The same from a file; one that cannot be opened gives "path: cannot be read: reason".
bool ReadSceneFile(const std::string& path, SceneDescription& scene, std::string& error);

// Adds every item to the host, in order, with its motion, pivot, parent and target. The frame
// rate is left to the caller. Returns the host's ids in item order.
std::vector<HostItemID> FillStandInHost(const SceneDescription& scene, CStandInHost& host);

}  // namespace nimbrel
