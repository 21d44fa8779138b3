// Fuzz target: any input read as a scene file. A refusal names the file and a line within the
// input, and so does every warning; a scene that is read has items whose parents and targets
// exist and whose parents form no loop, and the stand-in host filled from it answers for its
// items at a few times.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/layout/scene_reader.h"
#include "platform/layout/stand_in_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace nimbrel;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    SceneDescription scene;
    std::string error;
    if (!ReadScene(in, "f.lws", scene, error)) {
        // "f.lws:LINE: reason" with LINE from 1 to one past the last line.
        if (error.rfind("f.lws:", 0) != 0) std::abort();
        const size_t colon = error.find(':', 6);
        if (colon == std::string::npos || colon == 6 || error.compare(colon, 2, ": ") != 0) std::abort();
        const unsigned long line = std::strtoul(error.substr(6, colon - 6).c_str(), nullptr, 10);
        size_t lines = 1;
        for (char c : text) lines += c == '\n';
        if (line < 1 || line > lines + 1) std::abort();
        return 0;
    }
    // Warnings are "f.lws:LINE: text" too.
    for (const std::string& warning : scene.warnings)
        if (warning.rfind("f.lws:", 0) != 0 || warning.find(": ", 6) == std::string::npos) std::abort();
    const int count = static_cast<int>(scene.items.size());
    for (int i = 0; i < count; ++i) {
        const SceneItem& item = scene.items[i];
        if (item.parent < -1 || item.parent >= count || item.parent == i) std::abort();
        if (item.target < -1 || item.target >= count || item.target == i) std::abort();
        int steps = 0;
        for (int p = item.parent; p >= 0; p = scene.items[p].parent)
            if (++steps > count) std::abort();
    }
    CStandInHost host;
    const std::vector<HostItemID> ids = FillStandInHost(scene, host);
    if (scene.framesPerSecond && !host.SetFrameRate(*scene.framesPerSecond)) std::abort();
    host.Install();
    const auto* info = static_cast<const HostItemInfo*>(LookUpHostGlobal(NB_GLOBAL_ITEM_INFO));
    for (size_t i = 0; i < ids.size() && i < 16; ++i) {
        if (ids[i] == nullptr) std::abort();
        for (double t : {-1.0, 0.0, 0.37, 5.0, 1e6}) {
            double out[3];
            for (int code : {NB_PARAM_WORLD_POSITION, NB_PARAM_RIGHT, NB_PARAM_UP, NB_PARAM_FORWARD})
                info->param(ids[i], code, t, out);
            host.RotationAt(ids[i], t);
        }
    }
    return 0;
}
