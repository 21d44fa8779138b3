// The preview gizmos of emitters and controllers: arrow with centre cross, scaled sphere,
// spread cones and cube. Each follows what it shows (an actor or a world matrix) and draws
// with up to two pens of the viewing options; none of them owns what it refers to.
#pragma once

#include "geometry/matrix4d.h"
#include "preview/drawable.h"
#include "project/view_options.h"

namespace nimbrel {

class CPositionedActor;
class CRateEmitter;

// Shared pen and spacing bookkeeping. A pen that is not set leaves the pen in use.
class CGizmoDrawable : public CDrawable {
public:
    void SetPens(const ViewPen* first, const ViewPen* second = nullptr)
    {
        first_ = first;
        second_ = second;
    }
    const ViewPen* FirstPen() const { return first_; }
    const ViewPen* SecondPen() const { return second_; }
    // Where the grid spacing is read at every draw (the view option "GridSpacing"); without
    // it the spacing is 1.
    void SetGridSpacing(const double* spacing) { spacing_ = spacing; }
    double GridSpacing() const { return spacing_ ? *spacing_ : 1.0; }

protected:
    const ViewPen* first_ = nullptr;
    const ViewPen* second_ = nullptr;
    const double* spacing_ = nullptr;
};

// The actor's direction arrow, scaled by the grid spacing (first pen), and a small cross on
// its projected position (second pen).
class CArrowCrossDrawable : public CGizmoDrawable {
public:
    explicit CArrowCrossDrawable(const CPositionedActor& actor) : actor_(&actor) {}
    void Draw(CDeviceContext& dc, CPreviewRenderer& renderer) override;

private:
    const CPositionedActor* actor_;
};

// The unit sphere through a world matrix, so it takes the item's size, rotation and position.
class CSphereDrawable : public CGizmoDrawable {
public:
    explicit CSphereDrawable(const Matrix4D& world) : world_(&world) {}
    void Draw(CDeviceContext& dc, CPreviewRenderer& renderer) override;

private:
    const Matrix4D* world_;
};

// The cones of the minimum (first pen) and maximum (second pen) spread around the emitter's
// +Z, half a grid spacing long; a spread of 0 draws no cone.
class CSpreadConesDrawable : public CGizmoDrawable {
public:
    explicit CSpreadConesDrawable(const CRateEmitter& emitter) : emitter_(&emitter) {}
    void Draw(CDeviceContext& dc, CPreviewRenderer& renderer) override;

private:
    const CRateEmitter* emitter_;
};

// The cube from (-1, -1, -1) to (1, 1, 1) through a world matrix.
class CCubeDrawable : public CGizmoDrawable {
public:
    explicit CCubeDrawable(const Matrix4D& world) : world_(&world) {}
    void Draw(CDeviceContext& dc, CPreviewRenderer& renderer) override;

private:
    const Matrix4D* world_;
};

}  // namespace nimbrel
