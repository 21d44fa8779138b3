// CParticleShaderPageWindow: the window of the "Particle Shader" page (dialog 130): name,
// connections, collision shading with its duration, the living particles' variable, "Edit
// Color Path..." (the colour path editor on the active shader's path) and the colour key bar
// (1008) showing that path. Picking or dragging a key on the bar changes the path at once, as
// in the editor; the bar's range stays as the user panned or zoomed it until another shader
// is shown or the editor closes with OK.
#pragma once

#include "controls/colour_key_bar.h"
#include "editor/page_window.h"
#include "editor/particle_shader_page.h"

namespace nimbrel {

class CParticleShaderPageWindow : public CPageWindow {
public:
    CParticleShaderPageWindow(CParticleShaderPage& page, PageWindowServices services = {});

    CColorKeyBar* KeyBar() const { return keyBar_; }

    LResult WindowProc(Msg msg, WParam w, LParam l) override;

protected:
    void BindControls() override;
    void FillControls() override;
    void OnLeave(int id) override;
    void OnClicked(int id) override;

private:
    void ShowVariable();
    void ShowPath(bool resetRange);
    void EditColorPath(CParticleShader& shader);

    CParticleShaderPage& shader_;
    CColorKeyBar* keyBar_ = nullptr;
};

}  // namespace nimbrel
