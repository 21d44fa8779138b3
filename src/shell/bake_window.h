// The editor's "Bake...": the whole bake of the project from the main window. It asks only the
// overwrite question (as Record does), records every group from the start frame to the stop
// frame as fast as the frames are made, in slices from a timer of a small modal window that
// shows a progress bar and keeps taking Cancel, then writes the objects and the scene and
// replaces the old files all together; the outcome goes to the Messages dialog. Cancel keeps
// every file the output folder had.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/dialog.h"

namespace nimbrel {

class CBakeRun;
class CMainDialog;
class CEditorHistory;
class CProgressBar;

// The progress window over a bake that has started: steps it on a timer until the recording
// is over (kIdOk) or Cancel stops it (kIdCancel).
class CBakeProgressWindow : public CDialog {
public:
    // The work of one timer tick, in seconds: short enough that Cancel answers at once. (0
    // makes a frame a tick.)
    static constexpr double kSliceSeconds = 0.05;

    CBakeProgressWindow(CBakeRun& run, CWnd* owner, double sliceSeconds = kSliceSeconds);
    ~CBakeProgressWindow() override;

    // The share of the frames recorded, 0 to 1, and the line above the bar.
    double Done() const;
    std::string Line() const;

    void OnOK() override {}
    void OnCancel() override;

protected:
    bool OnInitDialog() override;
    void OnTimer(unsigned id) override;
    LResult WindowProc(Msg msg, WParam w, LParam l) override;

private:
    void Show();

    CBakeRun& run_;
    double slice_;
    std::unique_ptr<CProgressBar> bar_;
};

// "Bake...": the bake of the editor's project into its output folder, with the scene named
// after the project's file (the history's, "default" without one). Returns whether the bake
// wrote its files and told of no failure.
bool BakeInWindow(CMainDialog& editor, CWnd& owner, const CEditorHistory* history = nullptr,
             double sliceSeconds = CBakeProgressWindow::kSliceSeconds);

}  // namespace nimbrel
