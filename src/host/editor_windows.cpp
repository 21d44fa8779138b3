// The editor's dialogs over the main dialog: the project options' operations, "View..." and
// the page windows' services.
#include "host/editor_windows.h"

#include "editor/project_options_dialog.h"
#include "editor/viewing_preferences_dialog.h"
#include "host/main_dialog.h"
#include "project/directories.h"

namespace nimbrel {

namespace {

class EditorProjectActions : public ProjectOptionsActions {
public:
    explicit EditorProjectActions(CMainDialog& editor) : editor_(editor) {}
    bool SaveProject() override { return editor_.ProjectFile().SaveWithDialog(); }
    bool LoadProject() override { return editor_.ProjectFile().LoadWithDialog(); }
    bool ClearProject() override { return editor_.ClearProject(); }
    int CreateScene() override { return editor_.CreateSceneWithDialog(); }

private:
    CMainDialog& editor_;
};

}  // namespace

int RunProjectOptions(CMainDialog& editor, CWnd& owner)
{
    editor.OpenProjectOptions();
    EditorProjectActions actions(editor);
    CProjectOptionsDialog dialog(editor.ProjectOptions(), editor.World(), editor.Dirs(), actions, &owner);
    return dialog.DoModal();
}

bool RunViewingPreferences(CMainDialog& editor, CWnd& owner, CViewingPreferencesDialog* dialog)
{
    return editor.View([&](CViewingPreferences& prefs) {
        if (dialog) return RunViewingPreferencesDialog(*dialog, owner);
        CViewingPreferencesDialog fresh(prefs);
        return RunViewingPreferencesDialog(fresh, owner);
    });
}

PageWindowServices PageWindowServicesFor(CMainDialog& editor)
{
    PageWindowServices services;
    services.outputDirectory = [&editor] { return editor.ProjectOptions().outputDirectory; };
    services.objectsDirectory = [&editor] { return editor.Dirs().ObjectsDirectory(); };
    return services;
}

}  // namespace nimbrel
