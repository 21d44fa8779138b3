// The module's own run of the editor: what the activation runs modally when the host loads the
// module file. It shows the editor's main window through the platform's display (or, when the
// host asks for a screenshot, paints it into a picture with no display at all) and keeps what
// must outlive one opening of the window: the undo history and whether the host's project
// was loaded.
#pragma once

#include <memory>

#include "host_api/host_interface.h"

namespace nimbrel {

class CEditorHistory;
class CMainDialog;
struct ModuleData;

// What the window runs keep between activations of one module load.
struct WindowRunState {
    WindowRunState();
    ~WindowRunState();
    WindowRunState(const WindowRunState&) = delete;
    WindowRunState& operator=(const WindowRunState&) = delete;

    std::unique_ptr<CEditorHistory> history;  // made at the first window
    bool projectSetUp = false;                // the host's project and overrides were applied
};

// One modal run of the editor for the activation. `options` is the host's "Nimbrel Editor
// Options" service, or null in a host that offers none (then the user's settings, the
// project open last and the display's own scale hold). Returns the dialog's result: kIdOk when
// the editor was closed, kIdCancel when the run could not start (the reason went to the
// host's message function, else to standard error). The outcome goes to the host's
// `finished`.
int RunEditorWindow(CMainDialog& editor, ModuleData& data, WindowRunState& state, const EditorOptions* options);

}  // namespace nimbrel
