// CCollisionPageWindow: the window of the "Collision Detection" page (dialog 134): name,
// parent, connections, position, orientation, size, the box shape, the collision colour with
// its swatch, "Color Every Collision", and the avoidance and response values. "Color..."
// opens the "Color" dialog preset to the collision colour.
#pragma once

#include "controls/swatch.h"
#include "editor/collision_page.h"
#include "editor/page_window.h"

namespace nimbrel {

class CCollisionPageWindow : public CPageWindow {
public:
    CCollisionPageWindow(CCollisionDetectionPage& page, PageWindowServices services = {});

    // The swatch beside "Color..."; the display paints it with its Paint.
    CSwatch* Swatch() const { return swatch_; }

protected:
    void BindControls() override;
    void FillControls() override;
    void OnLeave(int id) override;
    void OnClicked(int id) override;

private:
    void ChooseColour();

    CCollisionDetectionPage& collision_;
    CSwatch* swatch_ = nullptr;
};

}  // namespace nimbrel
