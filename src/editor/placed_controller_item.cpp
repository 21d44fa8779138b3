// The placed controller base: the view from the item.
#include "editor/placed_controller_item.h"

#include "simulation/positioned_actor.h"

namespace nimbrel {

CPlacedControllerItem::CPlacedControllerItem()
    : window_({-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}, kClipSides)
{
    view_.window = &window_;
}

CPlacedControllerItem::~CPlacedControllerItem() = default;

void CPlacedControllerItem::FollowView(const CPositionedActor& actor)
{
    view_.SetFromPositionQuaternion(actor.WorldPosition(), actor.WorldRotation(), kViewZoom);
}

}  // namespace nimbrel
