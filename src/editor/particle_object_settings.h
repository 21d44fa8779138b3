// CParticleObjectSettings: how a particle group is represented in the host's scene (particle
// type, shader plug-in attachment, source objects), with its project keys. Paths are stored
// absolute in memory and written relative to the content directory when they lie below it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "project/block_stream.h"

namespace nimbrel {

class BlockStream;

// Where a reader or writer of paths learns the content directory; it is asked every time a
// path is made relative or absolute, so a changed content directory is always seen.
using ContentDirectorySource = std::function<std::string()>;

class CParticleObjectSettings {
public:
    enum Type : int { kPoints = 0, kStrands = 1, kPolygons = 2, kSubObjects = 3 };

    int type = kPoints;
    bool attachPlugin = true;            // the object's surface names the shader plug-in
    std::string polygonSourceFile;       // source object of the Polygons type
    std::vector<std::string> subObjectFiles;  // source objects of the Sub-Objects type

    CParticleObjectSettings() = default;
    virtual ~CParticleObjectSettings() = default;

    // "AttachPlugin", "Type", "PolygonSourceFile" (when set) and one "SubObjectFile" per
    // entry, at the stream's current depth.
    virtual void Write(BlockStream& stream, std::string_view contentDirectory) const;
    // Reads to the end of the current block and returns ReadPair's first non-zero result.
    // Paths are made absolute against the content directory (kept as read when they cannot
    // be); "SubObjectFile" appends; unknown keys are ignored.
    virtual int Read(BlockStream& stream, std::string_view contentDirectory);
    // The keys of the block.
    static KeyList FileKeys();
};

// The text that describes a particle type; "No description available" for an unknown one.
const char* ParticleTypeDescription(int type);

}  // namespace nimbrel
