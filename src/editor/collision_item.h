// CCollisionDetection: the collision detection controller's project item. It holds the box's
// position, orientation (heading, pitch, bank) and size, owns the collision box with its
// preview drawables (a marker at the box's position, the box itself and the view from the
// box's centre), and reads and writes the collision keys.
#pragma once

#include <cstdint>

#include "editor/placed_controller_item.h"
#include "geometry/vector3d.h"
#include "preview/emitter_gizmos.h"
#include "simulation/collision.h"

namespace nimbrel {

class CCollisionDetection : public CPlacedControllerItem {
public:
    // The only shape kind.
    static constexpr int32_t kShapeBox = 1;
    // RegisterDrawables flags beyond kDrawActive: the part the page's mouse mode changes is
    // drawn in the special pen, last.
    static constexpr unsigned kDrawMove = kDrawMoveTarget;    // "Move": the cross
    static constexpr unsigned kDrawRotate = kDrawRotateTarget;  // "Rotate": the arrow
    static constexpr unsigned kDrawSize = kDrawSizeTarget;   // "Size" or "Stretch": the box

    CCollisionDetection();
    ~CCollisionDetection() override;

    // Local position, rotation (from heading, pitch, bank) and size := the item's; then the
    // box's Update(time), which also moves the view.
    void Apply(double time) override;
    // Inserts the marker and the box; returns 2. Which instances draw at all is the page's
    // rule.
    int RegisterDrawables(DrawList& list, const CViewOptions& options, unsigned flags) override;
    // "Position", "Rotation", "Size", "AlwaysSetTime", "Elasticity", "ShapeType",
    // "CollisionColor", then "Roughness", "Stickiness", "AvoidTime", "AvoidStrength".
    void Write(BlockStream& stream) override;
    // The keys in any order; unknown keys are skipped, a missing or unreadable one keeps its
    // value. Returns ReadPair's first non-zero result.
    int Read(BlockStream& stream) override;
    KeyList FileKeys() const override;
    std::vector<CSimulationActor*> Actors() override;
    // Half extents of the box along its own axes.
    Vector3D& Size() { return size_; }
    const Vector3D& Size() const { return size_; }
    void SetSize(const Vector3D& size) { size_ = size; }
    int32_t ShapeKind() const { return shapeKind_; }
    // The box is the only kind; every value selects it.
    void SetShapeKind(int32_t) { shapeKind_ = kShapeBox; }

    CCollisionBox& Box() { return box_; }
    const CCollisionBox& Box() const { return box_; }
    const CArrowCrossDrawable& Marker() const { return marker_; }
    const CCubeDrawable& BoxDrawable() const { return cube_; }

protected:
    CPositionedActor& PlacedActor() override { return box_; }
    const CPositionedActor& PlacedActor() const override { return box_; }

private:
    struct Keys;

    // The box as the world runs it: each Update also moves the view.
    class CBox : public CCollisionBox {
    public:
        explicit CBox(CCollisionDetection& owner) : owner_(owner) {}
        void Update(double time) override;

    private:
        CCollisionDetection& owner_;
    };

    void FollowBox();

    Vector3D size_{1.0, 1.0, 1.0};
    int32_t shapeKind_ = kShapeBox;
    CBox box_;
    CArrowCrossDrawable marker_{box_};
    CCubeDrawable cube_{box_.WorldMatrix()};
};

}  // namespace nimbrel
