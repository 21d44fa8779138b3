// CWindPageWindow: the window of the "Wind" page (dialog 150): name, parent, connections,
// position, orientation, the bounding sphere with its falloff, and the four strengths.
#pragma once

#include "editor/page_window.h"
#include "editor/wind_page.h"

namespace nimbrel {

class CWindPageWindow : public CPageWindow {
public:
    CWindPageWindow(CWindPage& page, PageWindowServices services = {});

protected:
    void BindControls() override;
    void FillControls() override;
    void OnLeave(int id) override;

private:
    CWindPage& wind_;
};

}  // namespace nimbrel
