// CParticleShaderPageWindow: the window of the "Particle Shader" page (dialog 130): name,
// connections, collision shading with its duration, the living particles' variable and
// "Edit Color Path...". The place of the colour key bar (1008) is a plain frame that the key
// bar control can take over.
#pragma once

#include "editor/page_window.h"
#include "editor/particle_shader_page.h"

namespace nimbrel {

class CParticleShaderPageWindow : public CPageWindow {
public:
    CParticleShaderPageWindow(CParticleShaderPage& page, PageWindowServices services = {});

protected:
    void BindControls() override;
    void FillControls() override;
    void OnLeave(int id) override;
    void OnClicked(int id) override;
    bool FixedEnabled(int id, bool& enabled) const override;

private:
    void ShowVariable();

    CParticleShaderPage& shader_;
};

}  // namespace nimbrel
