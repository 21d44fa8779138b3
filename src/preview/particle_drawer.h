// CParticleDrawer: the preview drawable of one particle set: every dying and alive particle
// as a pixel or, with tails, as a line back to its previous position, then the links between
// particles. Dying particles are drawn in black, alive ones in their own colour.
#pragma once

#include "preview/drawable.h"

namespace nimbrel {

class CParticleSet;

class CParticleDrawer : public CDrawable {
public:
    CParticleDrawer() = default;

    // The set is not owned; none draws nothing.
    void SetSet(const CParticleSet* set) { set_ = set; }
    const CParticleSet* Set() const { return set_; }
    void SetTails(bool on) { tails_ = on; }
    bool Tails() const { return tails_; }

    // Particles are in world space: the model matrix becomes the identity.
    void Draw(CDeviceContext& dc, CPreviewRenderer& renderer) override;

private:
    const CParticleSet* set_ = nullptr;
    bool tails_ = true;
};

}  // namespace nimbrel
