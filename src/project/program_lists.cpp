// Storage of the program-wide lists.
#include "project/program_lists.h"

namespace nimbrel {

CNamedList<CProjectItem>& ParticleGroupList()
{
    static CNamedList<CProjectItem> list;
    return list;
}

CNamedList<CViewSpec>& CameraSourceList()
{
    static CNamedList<CViewSpec> list;
    return list;
}

CNamedList<CProjectItem>& InstanceRegistry()
{
    static CNamedList<CProjectItem> list;
    return list;
}

}  // namespace nimbrel
