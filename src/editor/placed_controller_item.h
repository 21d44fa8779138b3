// CPlacedControllerItem: the base of the controller items that sit somewhere in the scene
// (the fountain, the wind and the collision box): the edited position and heading, pitch and
// bank, the host item it rides (its parent in the host's scene, "ParentLWItem" in the project
// file), and the view from the item that serves as a camera source and follows the actor's
// world placement.
#pragma once

#include <string>
#include <string_view>

#include "editor/controller_item.h"
#include "geometry/vector3d.h"
#include "host_api/host_interface.h"
#include "preview/view_spec.h"
#include "preview/view_volume.h"

namespace nimbrel {

class BlockStream;
class CPositionedActor;

class CPlacedControllerItem : public CControllerItem {
public:
    // The zoom of the view from the item (1/zoom is the tangent of half its field of view).
    static constexpr double kViewZoom = 3.2;

    CPlacedControllerItem(const CPlacedControllerItem&) = delete;
    CPlacedControllerItem& operator=(const CPlacedControllerItem&) = delete;

    CViewSpec* ViewSource() override { return &view_; }
    const CViewSpec& View() const { return view_; }

    Vector3D& Position() { return *position_; }
    const Vector3D& Position() const { return *position_; }
    void SetPosition(const Vector3D& position) { *position_ = position; }
    // Heading, pitch, bank in radians.
    Vector3D& Orientation() { return orientation_; }
    const Vector3D& Orientation() const { return orientation_; }
    void SetOrientation(const Vector3D& hpb) { orientation_ = hpb; }

    // The host item the actor's placement is relative to; none by default.
    HostItemID Parent() const;
    void SetParent(HostItemID parent);

protected:
    CPlacedControllerItem();
    ~CPlacedControllerItem() override;

    // An item whose actor reads the edited position itself keeps it there instead.
    void KeepPositionIn(Vector3D& storage) { position_ = &storage; }
    // The view from the actor's world position along its world rotation.
    void FollowView(const CPositionedActor& actor);
    CViewSpec& MutableView() { return view_; }
    // The actor that carries the placement (and so the parent).
    virtual CPositionedActor& PlacedActor() = 0;
    virtual const CPositionedActor& PlacedActor() const = 0;
    // "ParentLWItem" with the parent, written only when the parent is in the host's list, so
    // files without a parent stay as they were.
    void WriteParent(BlockStream& stream) const;
    // Reads the pair when the key is "Position", "Rotation" or "ParentLWItem" (a host item the
    // scene lacks is reported to the stream and leaves no parent); returns whether it was one
    // of them.
    bool ReadPlacement(BlockStream& stream, const std::string& key, const std::string& value);
    // The two as entries of an item's key table (editor/item_keys.h).
    template <typename Item>
    static void WriteParentKey(BlockStream& stream, std::string_view, Item& item)
    {
        item.WriteParent(stream);
    }
    template <typename Item>
    static void ReadPlacementKey(BlockStream& stream, const std::string& key, const std::string& value, Item& item)
    {
        item.ReadPlacement(stream, key, value);
    }

private:
    Vector3D ownPosition_;
    Vector3D* position_ = &ownPosition_;
    Vector3D orientation_;
    // The view owns its window so that the zoom has a window to size.
    CPerspectiveViewVolume window_;
    CViewSpec view_;
};

}  // namespace nimbrel
