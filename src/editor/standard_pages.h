// The eight item pages of the editor, created in type order and added to the item type table.
#pragma once

#include <functional>
#include <string>

namespace nimbrel {

class CItemTypeTable;
class CNotificationSink;
class CSimulationWorld;
class CViewOptions;

// Creates the page of every item type in type order (Camera, Particle Group, Collision
// Detection, Death Wish, Fountain Emitter, Gravity, Particle Shader, Wind), sets each page's
// world and notification sink and adds it to the table. `options` (the viewing preferences'
// record) gives the pages that need it the grid spacing; `contentDirectory` tells the
// particle group page the content directory (may be empty). Returns how many pages were added.
int AddStandardPages(CItemTypeTable& table, CSimulationWorld& world, const CViewOptions& options,
                     CNotificationSink* sink = nullptr, std::function<std::string()> contentDirectory = {});

}  // namespace nimbrel
