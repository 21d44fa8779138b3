// Particle object settings: project keys and the type descriptions.
#include "editor/particle_object_settings.h"

#include <climits>

#include "project/block_stream.h"
#include "project/directories.h"

namespace nimbrel {

namespace {

std::string PathFromFile(std::string value, std::string_view contentDirectory)
{
    Unquote(value);
    // A path that cannot be made absolute stays as read (MakeAbsolute leaves it unchanged).
    MakeAbsolute(value, contentDirectory);
    return value;
}

}  // namespace

void CParticleObjectSettings::Write(BlockStream& stream, std::string_view contentDirectory) const
{
    stream.WriteInteger("AttachPlugin", attachPlugin ? 1 : 0);
    stream.WriteInteger("Type", type);
    if (!polygonSourceFile.empty())
        stream.WriteQuoted("PolygonSourceFile", MakeRelative(polygonSourceFile, contentDirectory));
    for (const std::string& file : subObjectFiles)
        stream.WriteQuoted("SubObjectFile", MakeRelative(file, contentDirectory));
}

namespace {
constexpr std::string_view kKeys[] = {"AttachPlugin", "Type", "PolygonSourceFile", "SubObjectFile"};
}

KeyList CParticleObjectSettings::FileKeys() { return kKeys; }

int CParticleObjectSettings::Read(BlockStream& stream, std::string_view contentDirectory)
{
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value, kKeys)) == BS_OK) {
        long long number = 0;
        if (key == "AttachPlugin") {
            ReadFlagKey(stream, key, value, attachPlugin);
        } else if (key == "Type") {
            if (ReadIntegerKey(stream, key, value, INT_MIN, INT_MAX, number)) type = static_cast<int>(number);
        } else if (key == "PolygonSourceFile") {
            polygonSourceFile = PathFromFile(value, contentDirectory);
        } else if (key == "SubObjectFile") {
            subObjectFiles.push_back(PathFromFile(value, contentDirectory));
        }
    }
    return rc;
}

const char* ParticleTypeDescription(int type)
{
    switch (type) {
    case CParticleObjectSettings::kPoints:
        return "Each particle is represented by a single-point polygon, which has no dimension.  The maximum "
               "number of particles per particle object is 65,535.  If only one particle object is required, "
               "no mapping file (.nbo) is generated.";
    case CParticleObjectSettings::kStrands:
        return "Each particle is represented by a two--point polygon, known as a strand segment.  The maximum "
               "number of particles per particle object is 16,383.  A mapping file (.nbo) is always created.";
    case CParticleObjectSettings::kPolygons:
        return "Each particle is represented by one polygon from the specified source object.  The maximum "
               "number of particles is not limited, but it is wasteful to have more particles than polygons.  "
               "A mapping file (.nbo) is always created.  The particles are assigned to the polygons in the "
               "order in which the polygons were created.";
    case CParticleObjectSettings::kSubObjects:
        return "Each particle is represented by a supplied 'sub-object'.  A sub-object is an object that can "
               "be stored multiple times within the same particle object.  The maximum number of particles per "
               "particle object depends on the complexity of the source objects.  A mapping file (.nbo) is "
               "always created.  Multiple sub-objects may be choosen.";
    default:
        return "No description available";
    }
}

}  // namespace nimbrel
