// The particle shader page window: the duration box, the switch, the variable's buttons and
// the colour path editor's button.
#include "editor/particle_shader_page_window.h"

#include "resources/particle_shader_page.h"

namespace nimbrel {

namespace {

int ButtonOfVariable(int32_t variable)
{
    switch (variable) {
    case kShadeBySpeed: return CParticleShaderPage::kSpeedButton;
    case kShadeByAcceleration: return CParticleShaderPage::kAccelerationButton;
    default: return CParticleShaderPage::kAgeButton;
    }
}

}  // namespace

CParticleShaderPageWindow::CParticleShaderPageWindow(CParticleShaderPage& page, PageWindowServices services)
    : CPageWindow(kParticleShaderPageTemplate, page, std::move(services)), shader_(page)
{
}

void CParticleShaderPageWindow::BindControls()
{
    BindBox(shader_.DurationBox(), CParticleShaderPage::kDurationField);
}

void CParticleShaderPageWindow::ShowVariable()
{
    CheckRadioButton(CParticleShaderPage::kAgeButton, CParticleShaderPage::kAccelerationButton,
                     ButtonOfVariable(shader_.CheckedVariable()));
}

void CParticleShaderPageWindow::FillControls()
{
    shader_.FillFromItem();
    SetDlgItemText(kIdName, shader_.NameText());
    CheckDlgButton(CParticleShaderPage::kUseCollisionShadingCheck, shader_.UseCollisionShadingChecked());
    ShowVariable();
}

bool CParticleShaderPageWindow::FixedEnabled(int id, bool& enabled) const
{
    if (id != CParticleShaderPage::kEditColorPathButton) return false;
    enabled = HasActiveInstance() && static_cast<bool>(Services().editColorPath);
    return true;
}

void CParticleShaderPageWindow::OnLeave(int id)
{
    if (!shader_.ActiveShader()) return;
    shader_.SetNameText(NameFieldText());
    shader_.LeaveField(id);
}

void CParticleShaderPageWindow::OnClicked(int id)
{
    CParticleShader* shader = shader_.ActiveShader();
    if (!shader) return;
    shader_.SetNameText(NameFieldText());
    switch (id) {
    case CParticleShaderPage::kUseCollisionShadingCheck:
        shader_.ClickUseCollisionShading(IsDlgButtonChecked(id) != 0);
        break;
    case CParticleShaderPage::kAgeButton:
    case CParticleShaderPage::kSpeedButton:
    case CParticleShaderPage::kAccelerationButton:
        shader_.ClickVariableButton(id);
        ShowVariable();
        break;
    case CParticleShaderPage::kEditColorPathButton:
        if (Services().editColorPath) {
            const auto labels = shader_.ColorPathEditorLabels();
            shader_.ColorPathEditorEnded(Services().editColorPath(*shader, labels.title, labels.axisName));
        }
        break;
    default:
        break;
    }
}

}  // namespace nimbrel
