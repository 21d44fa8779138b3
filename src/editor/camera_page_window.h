// CCameraPageWindow: the window of the "Camera" page (dialog 121): name, position, orientation
// and zoom (the page's edit boxes, each with its spin button), the projection, and the
// "Parent:" and "Target:" lists of the host's items, filled when the window is created.
#pragma once

#include "editor/camera_page.h"
#include "editor/page_window.h"

namespace nimbrel {

class CCameraPageWindow : public CPageWindow {
public:
    CCameraPageWindow(CCameraPage& page, PageWindowServices services = {});

protected:
    void BindControls() override;
    void FillControls() override;
    void OnLeave(int id) override;
    void OnClicked(int id) override;
    void OnSelChange(int id) override;

private:
    CCameraPage& camera_;
};

}  // namespace nimbrel
