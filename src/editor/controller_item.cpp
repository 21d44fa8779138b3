// Connections of emitter and controller items reach their actors' affected sets.
#include "editor/controller_item.h"

#include "simulation/simulation_actor.h"

namespace nimbrel {

void CControllerItem::Connect(CProjectItem& item, bool on)
{
    ConnectList(item, on);
    if (CParticleSet* set = item.GroupParticleSet()) {
        for (CSimulationActor* actor : Actors()) {
            if (!actor) continue;
            if (on)
                actor->AddAffectedSet(*set);
            else
                actor->RemoveAffectedSet(*set);
        }
    }
}

void CControllerItem::DisconnectAll() { DisconnectBothSides(); }

}  // namespace nimbrel
