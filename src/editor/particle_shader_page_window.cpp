// The particle shader page window: the duration box, the switch, the variable's buttons, the
// colour key bar and the colour path editor.
#include "editor/particle_shader_page_window.h"

#include "controls/colour_path_editor.h"
#include "project/notifications.h"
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
    keyBar_ = Adopt(std::make_unique<CColorKeyBar>(), CParticleShaderPage::kColorStrip);
}

void CParticleShaderPageWindow::ShowVariable()
{
    CheckRadioButton(CParticleShaderPage::kAgeButton, CParticleShaderPage::kAccelerationButton,
                     ButtonOfVariable(shader_.CheckedVariable()));
}

void CParticleShaderPageWindow::ShowPath(bool resetRange)
{
    if (!keyBar_) return;
    CParticleShader* shader = shader_.ActiveShader();
    CColorPath* path = shader ? &shader->Path() : nullptr;
    if (path != keyBar_->Path() || resetRange) {
        keyBar_->SetPath(path);
        if (path) keyBar_->SetRange(shader_.StripStart(), shader_.StripEnd());
    } else {
        keyBar_->Redraw();
    }
}

void CParticleShaderPageWindow::FillControls()
{
    shader_.FillFromItem();
    SetDlgItemText(kIdName, shader_.NameText());
    CheckDlgButton(CParticleShaderPage::kUseCollisionShadingCheck, shader_.UseCollisionShadingChecked());
    ShowVariable();
    ShowPath(false);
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
    case CParticleShaderPage::kEditColorPathButton: EditColorPath(*shader); break;
    default: break;
    }
}

void CParticleShaderPageWindow::EditColorPath(CParticleShader& shader)
{
    const auto labels = shader_.ColorPathEditorLabels();
    const bool ok = CColorPathEditor::Edit(*this, shader.Path(), labels.title, labels.axisName);
    shader_.ColorPathEditorEnded(ok);
    if (ok) ShowPath(true);
}

LResult CParticleShaderPageWindow::WindowProc(Msg msg, WParam w, LParam l)
{
    // A key picked (a Shift press inserts a copy) or dragged on the bar has changed the path:
    // the shader takes it as the editor's OK would, without touching the bar's range.
    if (msg == NM_KEY_SELECTED || msg == NM_KEY_MOVED) {
        if (IsRefreshing()) return 0;
        if (IsStale()) {
            Refresh();
            return 0;
        }
        if (CParticleShader* shader = shader_.ActiveShader()) {
            shader->Path().RecomputeSegments();
            shader_.SetNameText(NameFieldText());
            shader_.Commit();
            Changed();
        }
        return 0;
    }
    if (msg == NM_RANGE_CHANGED || msg == NM_ADD_KEY_AT) return 0;
    return CPageWindow::WindowProc(msg, w, l);
}

}  // namespace nimbrel
