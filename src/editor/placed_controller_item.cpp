// The placed controller base: the parent and the view from the item.
#include "editor/placed_controller_item.h"

#include "project/block_stream.h"
#include "project/layout_items.h"
#include "simulation/positioned_actor.h"

namespace nimbrel {

CPlacedControllerItem::CPlacedControllerItem()
    : window_({-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}, kClipSides)
{
    view_.window = &window_;
}

CPlacedControllerItem::~CPlacedControllerItem() = default;

HostItemID CPlacedControllerItem::Parent() const { return PlacedActor().Parent(); }

void CPlacedControllerItem::SetParent(HostItemID parent) { PlacedActor().SetParent(parent); }

void CPlacedControllerItem::WriteParent(BlockStream& stream) const
{
    WriteLayoutItemRef(stream, kParentLWItemKey, Parent());
}

bool CPlacedControllerItem::ReadPlacement(BlockStream& stream, const std::string& key, const std::string& value)
{
    if (key == "Position")
        ReadVectorKey(stream, key, value, Position());
    else if (key == "Rotation")
        ReadVectorKey(stream, key, value, Orientation());
    else if (key == kParentLWItemKey)
        SetParent(ReadLayoutItemRef(stream, key, value));
    else
        return false;
    return true;
}

void CPlacedControllerItem::FollowView(const CPositionedActor& actor)
{
    view_.SetFromPositionQuaternion(actor.WorldPosition(), actor.WorldRotation(), kViewZoom);
}

}  // namespace nimbrel
