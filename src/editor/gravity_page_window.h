// CGravityPageWindow: the window of the "Gravity" page (dialog 125): name, connections, the
// heading, pitch and bank of the pull and its strength.
#pragma once

#include "editor/gravity_page.h"
#include "editor/page_window.h"

namespace nimbrel {

class CGravityPageWindow : public CPageWindow {
public:
    CGravityPageWindow(CGravityPage& page, PageWindowServices services = {});

protected:
    void BindControls() override;
    void FillControls() override;
    void OnLeave(int id) override;

private:
    CGravityPage& gravity_;
};

}  // namespace nimbrel
