// CProjectOptionsDialog: the project options (dialog 143), modal: the output directory with
// its "Browse...", the content directory (shown, read again at set-up; its "Browse..." is
// disabled while the host provides it), the start and stop frames, the oversampling, and the
// project buttons "Clear Project", "Load Project...", "Save Project..." and "Create Scene for
// Particle Groups...", which the editor carries out. Numbers are stored with the framework's
// standard messages; a refused field keeps the dialog open with the focus on it, and nothing
// is stored then. Enter moves on; "Continue" stores and closes; Escape closes without storing.
#pragma once

#include "editor/editor_dialog.h"

namespace nimbrel {

class CSimulationWorld;
class Directories;
struct CProjectOptions;

// The project operations the dialog's buttons ask the editor for.
class ProjectOptionsActions {
public:
    virtual ~ProjectOptionsActions() = default;
    // Each asks what it needs through the editor's prompts; true when the project was saved,
    // loaded or cleared.
    virtual bool SaveProject() = 0;
    virtual bool LoadProject() = 0;
    virtual bool ClearProject() = 0;
    // The scene file of the particle groups; 0 when written or cancelled.
    virtual int CreateScene() = 0;
};

class CProjectOptionsDialog : public CEditorDialog {
public:
    static constexpr int kIdClear = 3;
    static constexpr int kIdLoad = 4;
    static constexpr int kIdSave = 5;
    static constexpr int kIdCreateScene = 6;
    static constexpr int kIdOutputPath = 1088;
    static constexpr int kIdBrowseOutput = 1141;
    static constexpr int kIdContentPath = 1089;
    static constexpr int kIdBrowseContent = 1142;
    static constexpr int kIdStartFrame = 1173;
    static constexpr int kIdStopFrame = 1174;
    static constexpr int kIdOversampling = 1172;
    static constexpr int kIdContinue = 1158;

    // Everything must outlive the dialog. The world holds the oversampling.
    CProjectOptionsDialog(CProjectOptions& options, CSimulationWorld& world, Directories& directories,
                          ProjectOptionsActions& actions, CWnd* owner = nullptr);

    // The fields from the options (reading the content directory again), and back. Storing
    // checks every number first and stores nothing when one is refused.
    void FillFields();
    bool StoreFields();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    CProjectOptions& options_;
    CSimulationWorld& world_;
    Directories& directories_;
    ProjectOptionsActions& actions_;
};

}  // namespace nimbrel
