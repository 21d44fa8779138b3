// CParticleShader: the particle shader's project item. It owns the colouring actor (always in
// the world) and the collision-shading actor (in the world only while collision shading is
// on), draws nothing, and reads and writes the colour path, the variable and the shading keys.
#pragma once

#include <cstdint>

#include "editor/controller_item.h"
#include "simulation/particle_shader.h"

namespace nimbrel {

class CParticleShader : public CControllerItem {
public:
    CParticleShader();
    ~CParticleShader() override;

    // The colouring actor's Update(time), and the shading actor's while shading is on.
    void Apply(double time) override;
    // "LivingColor" with the path block, "VariableType", "CollisionShading",
    // "CollisionDuration".
    void Write(BlockStream& stream) override;
    // The keys in any order; unknown keys are skipped. A "LivingColor" pair whose value is not
    // "ColorEnvelope" leaves the path alone (its block is skipped); one that is replaces the
    // path by the keys of its block. Returns ReadPair's first non-zero result.
    int Read(BlockStream& stream) override;
    KeyList FileKeys() const override;
    // The keys of the path block after "LivingColor".
    static KeyList PathKeys();
    // Both actors, so that connections reach both whether or not shading is on. The page
    // lists the shading actor with the world only while shading is on.
    std::vector<CSimulationActor*> Actors() override;

    CColorByVariable& Colouring() { return colouring_; }
    const CColorByVariable& Colouring() const { return colouring_; }
    CCollisionShading& Shading() { return shading_; }
    const CCollisionShading& Shading() const { return shading_; }
    CColorPath& Path() { return colouring_.Path(); }
    const CColorPath& Path() const { return colouring_.Path(); }

    // "Use Collision Shading".
    bool CollisionShadingOn() const { return shadingOn_; }
    void SetCollisionShadingOn(bool on) { shadingOn_ = on; }

private:
    struct Keys;

    void WritePath(BlockStream& stream) const;
    int ReadPath(BlockStream& stream);

    CColorByVariable colouring_;
    CCollisionShading shading_;
    bool shadingOn_ = true;
};

}  // namespace nimbrel
