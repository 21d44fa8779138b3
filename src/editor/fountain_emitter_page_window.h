// CFountainPageWindow: the window of the "Fountain" page (dialog 132): name, parent,
// connections, the emission values (speeds, birth rate, spreads), position, orientation, size
// and the source shape.
#pragma once

#include "editor/fountain_emitter_page.h"
#include "editor/page_window.h"

namespace nimbrel {

class CFountainPageWindow : public CPageWindow {
public:
    CFountainPageWindow(CFountainPage& page, PageWindowServices services = {});

    // What leaving a control tells the page: placement fields move the drawn emitter.
    static CFountainPage::CommitCause CauseOf(int id);

protected:
    void BindControls() override;
    void FillControls() override;
    void OnLeave(int id) override;
    void OnClicked(int id) override;

private:
    CFountainPage& fountain_;
};

}  // namespace nimbrel
