// The program-wide lists that live as long as the module: particle groups, camera sources and
// the registry of emitter and controller instances. They hold references, never own.
#pragma once

#include "containers/named_list.h"

namespace nimbrel {

class CProjectItem;
class CViewSpec;

// Group name → particle group item.
CNamedList<CProjectItem>& ParticleGroupList();
// Instance name → the item's view source.
CNamedList<CViewSpec>& CameraSourceList();
// "<type name>: <instance name>" → emitter or controller item.
CNamedList<CProjectItem>& InstanceRegistry();

}  // namespace nimbrel
