// Particle drawing.
#include "preview/particle_drawer.h"

#include "particles/particle_set.h"
#include "preview/preview_renderer.h"

namespace nimbrel {

namespace {

constexpr Colour kBlack = 0;

// Links are drawn only to records of the set, so a stale link can never be followed.
const Particle* LinkOf(const CParticleSet& set, const Particle& p) { return set.Linked(p.link); }

}  // namespace

void CParticleDrawer::Draw(CDeviceContext& dc, CPreviewRenderer& renderer)
{
    if (!set_) return;
    renderer.SetModelMatrix(Matrix4D::Identity());

    if (!tails_) {
        for (const Particle& p : set_->DyingList()) renderer.Pixel3D(dc, p.position, kBlack);
        // The top byte is cleared so that the pixel is set, never blended.
        for (const Particle& p : set_->AliveList()) renderer.Pixel3D(dc, p.position, RGBOf(p.colour));
    } else {
        const CPen old = dc.SelectPen(CPen(kBlack, 0));
        for (const Particle& p : set_->DyingList()) {
            renderer.MoveTo3D(dc, p.position);
            renderer.LineTo3D(dc, p.previousPosition);
        }
        for (const Particle& p : set_->AliveList()) {
            renderer.MoveTo3D(dc, p.position);
            renderer.LineTo3D(dc, p.previousPosition, p.colour);
        }
        dc.SelectPen(old);
    }

    const CPen old = dc.SelectPen(CPen(kBlack, 0));
    for (const Particle& p : set_->DyingList()) {
        if (const Particle* link = LinkOf(*set_, p)) {
            renderer.MoveTo3D(dc, p.position);
            renderer.LineTo3D(dc, link->position);
        }
    }
    for (const Particle& p : set_->AliveList()) {
        if (const Particle* link = LinkOf(*set_, p)) {
            renderer.MoveTo3D(dc, p.position);
            renderer.LineTo3D(dc, link->position, p.colour);
        }
    }
    dc.SelectPen(old);
}

}  // namespace nimbrel
