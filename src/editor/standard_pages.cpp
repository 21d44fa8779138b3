// Creation of the editor's eight item pages in type order.
#include "editor/standard_pages.h"

#include <memory>
#include <utility>

#include "editor/camera_page.h"
#include "editor/collision_page.h"
#include "editor/death_wish_page.h"
#include "editor/fountain_emitter_page.h"
#include "editor/gravity_page.h"
#include "editor/particle_group_page.h"
#include "editor/particle_shader_page.h"
#include "editor/wind_page.h"
#include "project/item_type_table.h"

namespace nimbrel {

int AddStandardPages(CItemTypeTable& table, CSimulationWorld& world, const CViewOptions& options,
                     CNotificationSink* sink, std::function<std::string()> contentDirectory)
{
    auto group = std::make_unique<CParticleGroupPage>();
    if (contentDirectory) group->SetContentDirectorySource(std::move(contentDirectory));

    std::unique_ptr<CItemPage> pages[] = {
        std::make_unique<CCameraPage>(&options),
        std::move(group),
        std::make_unique<CCollisionDetectionPage>(),
        std::make_unique<CDeathWishPage>(),
        std::make_unique<CFountainPage>(&options),
        std::make_unique<CGravityPage>(),
        std::make_unique<CParticleShaderPage>(),
        std::make_unique<CWindPage>(),
    };
    int added = 0;
    for (auto& page : pages) {
        page->SetWorld(&world);
        page->SetNotificationSink(sink);
        if (table.AddType(std::move(page))) ++added;
    }
    return added;
}

}  // namespace nimbrel
