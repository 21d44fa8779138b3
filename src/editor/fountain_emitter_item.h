// CFountainEmitterItem: the fountain emitter as a project item: its edited values and
// project keys, its actor (a CFountainEmitter), the view from it that serves as a camera
// source, and its three preview gizmos.
#pragma once

#include <string>
#include <vector>

#include "editor/placed_controller_item.h"
#include "geometry/vector3d.h"
#include "preview/emitter_gizmos.h"
#include "simulation/fountain_emitter.h"

namespace nimbrel {

class CFountainEmitterItem : public CPlacedControllerItem {
public:
    enum ShapeType : int { kShapeEllipse = 0 };

    // Position (0, 0, 0), rotation (0, 0, 0), size (1, 1, 1), rate 100, speeds 1 and 2,
    // spreads 0 and pi/4, inherit-velocity factor 0, Ellipse.
    CFountainEmitterItem();
    ~CFountainEmitterItem() override;

    // Local rotation from heading, pitch and bank; then the emitter's Update at `time`.
    void Apply(double time) override;
    // Arrow and cross always; spread cones and sphere when active or when the mouse target
    // changes them. Returns how many were inserted (1 to 3).
    int RegisterDrawables(DrawList& list, const CViewOptions& options, unsigned flags) override;
    // "Position", "Rotation", "Size", "BirthRate", "BirthSpeed", "SpreadAngle", "ShapeType",
    // then "ParentLWItem" while it rides a host item.
    void Write(BlockStream& stream) override;
    // The same keys in any order; unknown keys and malformed values are passed over.
    int Read(BlockStream& stream) override;
    KeyList FileKeys() const override;

    std::vector<CSimulationActor*> Actors() override;

    CFountainEmitter& Emitter() { return emitter_; }
    const CFountainEmitter& Emitter() const { return emitter_; }

    // Edited values (the page's fields bind to these).
    Vector3D& Rotation() { return Orientation(); }  // heading, pitch, bank in radians
    Vector3D& Size() { return emitter_.EditedSize(); }
    RateEmitterParameters& Parameters() { return emitter_.Parameters(); }
    int Shape() const { return shape_; }
    // Ellipse is the only shape; any other value selects it.
    void SetShape(int) { shape_ = kShapeEllipse; }

    const CArrowCrossDrawable& ArrowDrawable() const { return arrow_; }
    const CSpreadConesDrawable& ConesDrawable() const { return cones_; }
    const CSphereDrawable& SphereDrawable() const { return sphere_; }

protected:
    CPositionedActor& PlacedActor() override { return emitter_; }
    const CPositionedActor& PlacedActor() const override { return emitter_; }

private:
    struct Keys;

    // The emitter as the world runs it: each Update also moves the view.
    class CActor : public CFountainEmitter {
    public:
        explicit CActor(CFountainEmitterItem& owner) : owner_(owner) {}
        void Update(double time) override;

    private:
        CFountainEmitterItem& owner_;
    };

    CActor emitter_;
    int shape_ = kShapeEllipse;
    CArrowCrossDrawable arrow_;
    CSpreadConesDrawable cones_;
    CSphereDrawable sphere_;
};

}  // namespace nimbrel
