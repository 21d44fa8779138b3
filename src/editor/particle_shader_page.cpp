// Particle shader page model: the world's actor list per shading switch, binding, storing the
// page, and what the colour path editor and the strip are given.
#include "editor/particle_shader_page.h"

#include "controls/colour_key_bar.h"
#include "simulation/simulation_world.h"

namespace nimbrel {

namespace {
// Range flag 32 has no effect of its own; the page's template carries it with ClampMin.
constexpr int kRangeNoEffect = 32;
}  // namespace

CParticleShaderPage::CParticleShaderPage() : CControllerPage(kTemplate)
{
    duration_.SetRange(CUnitEditBox::ClampMin | kRangeNoEffect, 0.0, 0.0);
}

CParticleShaderPage::~CParticleShaderPage() { Bind(nullptr); }

std::unique_ptr<CProjectItem> CParticleShaderPage::ConstructItem() { return std::make_unique<CParticleShader>(); }

CParticleShader* CParticleShaderPage::ActiveShader() const { return static_cast<CParticleShader*>(ActiveInstance()); }

void CParticleShaderPage::RegisterWithWorld(CProjectItem& item)
{
    SyncWithWorld(static_cast<CParticleShader&>(item));
}

void CParticleShaderPage::SyncWithWorld(CParticleShader& shader)
{
    CSimulationWorld* world = World();
    if (!world) return;
    // Adding a listed actor again would move it behind its equals, so look first.
    if (!world->Find(shader.Colouring())) world->AddActor(shader.Colouring());
    if (shader.CollisionShadingOn()) {
        if (!world->Find(shader.Shading())) {
            // Both actors receive the same sets from the connections, but while unlisted the
            // shading actor misses the world's removal of a set; it takes the colouring
            // actor's list, which the world keeps clean, so it never walks a set that is gone.
            CCollisionShading& shading = shader.Shading();
            shading.ClearAffectedSets();
            for (CParticleSet* set : shader.Colouring().AffectedSets()) shading.AddAffectedSet(*set);
            world->AddActor(shading);
        }
    } else {
        world->RemoveActor(shader.Shading());
    }
}

void CParticleShaderPage::ApplyAll(double time)
{
    CItemPage::ApplyAll(time);
    for (auto& e : Instances()) SyncWithWorld(static_cast<CParticleShader&>(*e.object));
}

void CParticleShaderPage::Bind(CParticleShader* s)
{
    duration_.AttachValue(s ? &s->Shading().Duration() : nullptr);
    if (s) StripRangeOf(s->Path(), stripStart_, stripEnd_);
}

bool CParticleShaderPage::UseCollisionShadingChecked() const
{
    const CParticleShader* s = ActiveShader();
    return s && s->CollisionShadingOn();
}

int32_t CParticleShaderPage::CheckedVariable() const
{
    const CParticleShader* s = ActiveShader();
    return s ? s->Colouring().Variable() : kShadeByAge;
}

void CParticleShaderPage::FillFromItem()
{
    duration_.UpdateDisplay();
    const CParticleShader* s = ActiveShader();
    nameText_ = s ? InstanceNameOf(*s) : std::string();
}

void CParticleShaderPage::Commit()
{
    CParticleShader* s = ActiveShader();
    if (!s) return;
    RenameInstance(*s, nameText_);  // renames when the name changed, then applies
    SyncWithWorld(*s);
    Notify(NM_ITEM_CHANGED);
}

void CParticleShaderPage::LeaveField(int) { Commit(); }

void CParticleShaderPage::ClickUseCollisionShading(bool checked)
{
    if (CParticleShader* s = ActiveShader()) s->SetCollisionShadingOn(checked);
    Commit();
}

int32_t CParticleShaderPage::VariableOfButton(int control)
{
    switch (control) {
    case kAgeButton: return kShadeByAge;
    case kSpeedButton: return kShadeBySpeed;
    case kAccelerationButton: return kShadeByAcceleration;
    default: return -1;
    }
}

void CParticleShaderPage::ClickVariableButton(int control)
{
    if (CParticleShader* s = ActiveShader()) s->Colouring().SetVariable(VariableOfButton(control));
    Commit();
}

CParticleShaderPage::EditorLabels CParticleShaderPage::LabelsForVariable(int32_t variable)
{
    switch (variable) {
    case kShadeBySpeed: return {"Speed Variant Path Editor", "Speed"};
    case kShadeByAcceleration: return {"Acceleration Variant Path Editor", "Accel."};
    default: return {"Age Variant Path Editor", "Time"};
    }
}

CParticleShaderPage::EditorLabels CParticleShaderPage::ColorPathEditorLabels() const
{
    return LabelsForVariable(CheckedVariable());
}

void CParticleShaderPage::StripRangeOf(const CColorPath& path, double& start, double& end)
{
    // The strip on the page is the key bar: its range rule is the bar's own.
    CColorKeyBar::PathRange(path, start, end);
}

void CParticleShaderPage::ColorPathEditorEnded(bool ok)
{
    CParticleShader* s = ActiveShader();
    if (!s || !ok) return;
    StripRangeOf(s->Path(), stripStart_, stripEnd_);
    Commit();
}

}  // namespace nimbrel
