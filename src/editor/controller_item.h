// CControllerItem: what every emitter and controller item shares: connecting to a particle
// group connects its particle set to each of the item's actors, and connections always go
// both ways.
#pragma once

#include <vector>

#include "project/project_item.h"

namespace nimbrel {

class CControllerItem : public CProjectItem {
public:
    // Base list bookkeeping; for a particle group also adds or removes the group's set in the
    // affected sets of every actor of Actors() (no duplicates; removing an absent set does
    // nothing).
    void Connect(CProjectItem& item, bool on) override;
    // While connected: Connect(x, off) on this item and Connect(this, off) on x.
    void DisconnectAll() override;
};

}  // namespace nimbrel
