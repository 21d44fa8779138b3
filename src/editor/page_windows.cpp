// The page window factory.
#include "editor/page_windows.h"

#include "editor/camera_page_window.h"
#include "editor/collision_page_window.h"
#include "editor/death_wish_page_window.h"
#include "editor/fountain_emitter_page_window.h"
#include "editor/gravity_page_window.h"
#include "editor/particle_group_page_window.h"
#include "editor/particle_shader_page_window.h"
#include "editor/wind_page_window.h"

namespace nimbrel {

namespace {

template <typename Window, typename Page>
std::unique_ptr<CPageWindow> Make(CItemPage& page, const PageWindowServices& services)
{
    auto* typed = dynamic_cast<Page*>(&page);
    return typed ? std::make_unique<Window>(*typed, services) : nullptr;
}

std::unique_ptr<CPageWindow> WindowFor(CItemPage& page, const PageWindowServices& services)
{
    const std::string type = page.GetTypeName();
    if (type == "Camera") return Make<CCameraPageWindow, CCameraPage>(page, services);
    if (type == "Particle Group") return Make<CParticleGroupPageWindow, CParticleGroupPage>(page, services);
    if (type == "Collision Detection") return Make<CCollisionPageWindow, CCollisionDetectionPage>(page, services);
    if (type == "Death Wish") return Make<CDeathWishPageWindow, CDeathWishPage>(page, services);
    if (type == "Fountain Emitter") return Make<CFountainPageWindow, CFountainPage>(page, services);
    if (type == "Gravity") return Make<CGravityPageWindow, CGravityPage>(page, services);
    if (type == "Particle Shader") return Make<CParticleShaderPageWindow, CParticleShaderPage>(page, services);
    if (type == "Wind") return Make<CWindPageWindow, CWindPage>(page, services);
    return nullptr;
}

}  // namespace

std::unique_ptr<CPageWindow> CreatePageWindow(CItemPage& page, CWnd& parent, const Rect& area,
                                              const PageWindowServices& services)
{
    std::unique_ptr<CPageWindow> window = WindowFor(page, services);
    if (!window || !window->CreateIn(parent, area)) return nullptr;
    return window;
}

}  // namespace nimbrel
