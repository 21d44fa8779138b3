// CDeathWish: the death wish controller's project item. It owns the death actor, draws
// nothing, and reads and writes "DeathMethod", "PreDeathDuration" and "Probability".
#pragma once

#include "editor/controller_item.h"
#include "simulation/death_wish.h"

namespace nimbrel {

class CDeathWish : public CControllerItem {
public:
    CDeathWish();
    ~CDeathWish() override;

    // The actor's Update(time).
    void Apply(double time) override;
    void Write(BlockStream& stream) override;
    // The keys in any order; unknown keys are skipped. A "DeathMethod" whose word is not one
    // of the four (compared exactly) is ignored as a whole. Returns ReadPair's first non-zero
    // result.
    int Read(BlockStream& stream) override;
    KeyList FileKeys() const override;
    std::vector<CSimulationActor*> Actors() override;

    CDeathActor& Actor() { return actor_; }
    const CDeathActor& Actor() const { return actor_; }

private:
    struct Keys;
    CDeathActor actor_;
};

}  // namespace nimbrel
