// The editor's dialogs over the main dialog: the project options' operations, "View..." and
// the page windows' services.
#include "shell/editor_windows.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "editor/project_options_dialog.h"
#include "editor/viewing_preferences_dialog.h"
#include "shell/editor_history.h"
#include "shell/main_dialog.h"
#include "project/directories.h"

namespace nimbrel {

namespace {

// With a history, saving proposes the project's file and loading and clearing ask about
// unsaved changes first, each an undoable step.
class EditorProjectActions : public ProjectOptionsActions {
public:
    EditorProjectActions(CMainDialog& editor, CEditorHistory* history) : editor_(editor), history_(history) {}
    bool SaveProject() override
    {
        return history_ ? history_->SaveWithDialog() : editor_.ProjectFile().SaveWithDialog();
    }
    bool LoadProject() override
    {
        return history_ ? history_->LoadWithDialog() : editor_.ProjectFile().LoadWithDialog();
    }
    bool ClearProject() override { return history_ ? history_->Clear() : editor_.ClearProject(); }
    int CreateScene() override { return editor_.CreateSceneWithDialog(); }

private:
    CMainDialog& editor_;
    CEditorHistory* history_;
};

}  // namespace

int RunProjectOptions(CMainDialog& editor, CWnd& owner, CEditorHistory* history)
{
    editor.OpenProjectOptions();
    EditorProjectActions actions(editor, history);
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

namespace {

std::filesystem::path ProgramFolder()
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

bool IsRegularFile(const std::filesystem::path& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::string HelpFileToOpen(const std::string& moduleHelpFile)
{
    if (IsRegularFile(moduleHelpFile)) return moduleHelpFile;
    std::vector<std::filesystem::path> guides;
    const std::filesystem::path program = ProgramFolder();
    if (!program.empty()) {
        guides.push_back(program / ".." / "share" / "doc" / "nimbrel" / "user_guide.html");
        guides.push_back(program / ".." / "docs" / "user_guide.html");
    }
#ifdef NIMBREL_RESOURCE_DIR
    guides.push_back(std::filesystem::path(NIMBREL_RESOURCE_DIR) / ".." / "docs" / "user_guide.html");
#endif
    for (const std::filesystem::path& guide : guides)
        if (IsRegularFile(guide)) return guide.lexically_normal().string();
    return {};
}

}  // namespace nimbrel
