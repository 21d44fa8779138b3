// CParticleShaderPage: the page model of the particle shaders (dialog 130, type
// "Particle Shader"). It creates and removes shader items with their registry entries, keeps
// the world's actor list in step with each item's "Use Collision Shading" (the shading actor
// is listed only while it is on), binds the duration box to the active item, stores the page
// into the item as its fields and buttons do, and prepares the colour path editor's title,
// axis name and the strip's range.
#pragma once

#include <string>

#include "controls/unit_edit_box.h"
#include "editor/controller_page.h"
#include "editor/particle_shader_item.h"

namespace nimbrel {

class CParticleShaderPage : public CControllerPage {
public:
    static constexpr int kTemplate = 130;
    enum Control : int {
        kNameField = 1029,
        kAffectedParticlesList = 1060,
        kUseCollisionShadingCheck = 1079,
        kDurationField = 1075,
        kAgeButton = 1027,
        kSpeedButton = 1033,
        kAccelerationButton = 1034,
        kEditColorPathButton = 1010,
        kColorStrip = 1008,
    };

    // What the colour path editor is opened with for a variable.
    struct EditorLabels {
        const char* title;
        const char* axisName;
    };

    CParticleShaderPage();
    ~CParticleShaderPage() override;

    std::string GetTypeName() const override { return "Particle Shader"; }
    // Applies every instance, then lists or unlists each one's shading actor by its switch
    // (loading a project applies all pages after reading the items).
    void ApplyAll(double time) override;

    CTimeEditBox& DurationBox() { return duration_; }
    const std::string& NameText() const { return nameText_; }
    void SetNameText(const std::string& text) { nameText_ = text; }
    bool UseCollisionShadingChecked() const;
    // The variable the radio buttons show (age without an active item).
    int32_t CheckedVariable() const;
    bool ControlsEnabled() const { return ActiveShader() != nullptr; }
    // The range of values the colour strip shows.
    double StripStart() const { return stripStart_; }
    double StripEnd() const { return stripEnd_; }

    void FillFromItem() override;
    // Storing the page (a field loses the focus, a check box or radio button is clicked):
    // rename, Apply at the world's time, the colouring actor listed with the world, the
    // shading actor listed while shading is on and unlisted while it is off, NM_ITEM_CHANGED.
    // Nothing happens without an active item.
    void Commit();
    void LeaveField(int control);
    void ClickUseCollisionShading(bool checked);
    // A radio button of the variable; any other control changes nothing but still stores.
    void ClickVariableButton(int control);
    // Title and axis name of the colour path editor for the active item's variable.
    EditorLabels ColorPathEditorLabels() const;
    // The colour path editor ended: on OK the strip shows the edited path and the page is
    // stored.
    void ColorPathEditorEnded(bool ok);

    static EditorLabels LabelsForVariable(int32_t variable);
    // The strip's range for a path: first to last key value; 0 to 5 without keys; a path
    // that spans less than 1e-10 ends at 5, or 5 above its key when that lies at 5 or beyond.
    static void StripRangeOf(const CColorPath& path, double& start, double& end);
    // The variable of a radio button's control id; -1 for any other control.
    static int32_t VariableOfButton(int control);

    CParticleShader* ActiveShader() const;

protected:
    std::unique_ptr<CProjectItem> ConstructItem() override;
    bool UsesInstanceRegistry() const override { return true; }
    // Binds the duration box (an empty name detaches it) and shows the item's path on the strip.
    void BindActive() override { Bind(ActiveShader()); }
    // The colouring actor always; the shading actor only while shading is on.
    void RegisterWithWorld(CProjectItem& item) override;

private:
    // Lists the colouring actor and lists or unlists the shading actor by the item's switch.
    void SyncWithWorld(CParticleShader& shader);
    void Bind(CParticleShader* shader);

    CTimeEditBox duration_;
    std::string nameText_;
    double stripStart_ = 0.0;
    double stripEnd_ = 5.0;
};

}  // namespace nimbrel
