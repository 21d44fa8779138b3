// Drawing of the gizmos through the renderer's model matrix and clipped 3D lines.
#include "preview/emitter_gizmos.h"

#include "preview/preview_renderer.h"
#include "preview/wireframe_models.h"
#include "simulation/fountain_emitter.h"
#include "simulation/positioned_actor.h"

namespace nimbrel {

namespace {

// Selects a set pen for the lifetime of the guard and restores the previous one afterwards.
class PenGuard {
public:
    PenGuard(CDeviceContext& dc, const ViewPen* pen) : dc_(dc), set_(pen != nullptr)
    {
        if (set_) old_ = dc_.SelectPen(CPen(pen->colour, pen->width));
    }
    ~PenGuard()
    {
        if (set_) dc_.SelectPen(old_);
    }
    PenGuard(const PenGuard&) = delete;
    PenGuard& operator=(const PenGuard&) = delete;

private:
    CDeviceContext& dc_;
    bool set_;
    CPen old_;
};

Matrix4D GizmoMatrix(const CPositionedActor& actor, double scale)
{
    return ComposeTransform(actor.WorldPosition(), actor.WorldRotation(), {scale, scale, scale});
}

}  // namespace

void CArrowCrossDrawable::Draw(CDeviceContext& dc, CPreviewRenderer& renderer)
{
    renderer.SetModelMatrix(GizmoMatrix(*actor_, GridSpacing()));
    {
        PenGuard pen(dc, first_);
        ArrowModel().Draw(dc, renderer);
    }
    PenGuard pen(dc, second_);
    renderer.MoveTo3D(dc, {0.0, 0.0, 0.0});
    if (!renderer.IsLastPointVisible()) return;
    // Two diagonals of five pixels (a line leaves out its end pixel).
    const Point c = dc.CurrentPosition();
    dc.MoveTo(c.x - 2, c.y - 2);
    dc.LineTo(c.x + 3, c.y + 3);
    dc.MoveTo(c.x - 2, c.y + 2);
    dc.LineTo(c.x + 3, c.y - 3);
}

void CSphereDrawable::Draw(CDeviceContext& dc, CPreviewRenderer& renderer)
{
    renderer.SetModelMatrix(*world_);
    PenGuard pen(dc, first_);
    SphereModel().Draw(dc, renderer);
}

void CSpreadConesDrawable::Draw(CDeviceContext& dc, CPreviewRenderer& renderer)
{
    const RateEmitterParameters& q = emitter_->Parameters();
    renderer.SetModelMatrix(GizmoMatrix(*emitter_, GridSpacing() / 2.0));
    if (q.minSpread > 0.0) {
        PenGuard pen(dc, first_);
        DrawCone(dc, renderer, kConeSegments, q.minSpread / 2.0);
    }
    if (q.maxSpread > 0.0) {
        PenGuard pen(dc, second_);
        DrawCone(dc, renderer, kConeSegments, q.maxSpread / 2.0);
    }
}

void CCubeDrawable::Draw(CDeviceContext& dc, CPreviewRenderer& renderer)
{
    renderer.SetModelMatrix(*world_);
    PenGuard pen(dc, first_);
    CubeModel().Draw(dc, renderer);
}

}  // namespace nimbrel
