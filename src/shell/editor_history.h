// CEditorHistory: the habits of a desktop editor around the main dialog's project: undo and
// redo of every completed change (the project's text form is kept after each one, and undo
// reloads the previous text keeping the page, the active instances, the view source, the mouse
// target and the frame where they still exist), whether the project has unsaved changes, the
// question before they would be lost, the project's file name and the window title.
#pragma once

#include <string>

#include "project/project_history.h"

namespace nimbrel {

class CMainDialog;

inline constexpr const char* kSaveChangesQuestion = "Save changes to the project?";
inline constexpr const char* kUntitledProject = "untitled";

class CEditorHistory {
public:
    // The editor must outlive this object.
    explicit CEditorHistory(CMainDialog& editor, size_t maxSteps = CProjectHistory::kDefaultMaxSteps);

    // Starts over from the editor's project as it stands (set up, or just loaded from
    // `fileName`): nothing to undo, no unsaved changes.
    void Start(const std::string& fileName = {});
    // After each completed change (the window calls it when an input event has been handled
    // and no drag is under way): keeps the project's text when it changed. Returns whether it
    // did. Nothing is kept while recording: what a recording does is no project change.
    bool Checkpoint();

    bool CanUndo() const;
    bool CanRedo() const;
    bool Undo();
    bool Redo();

    bool Modified() const { return history_.Modified(); }
    const std::string& FileName() const { return history_.CurrentLabel(); }
    // "<file name>* - Nimbrel Create" with the mark while there are unsaved changes, "untitled"
    // for a project that has no file.
    std::string Title() const;

    // "Save Project...": the file dialog proposing the project's file; then saves there.
    bool SaveWithDialog();
    // Saves to the project's file, or asks for one when it has none.
    bool Save();
    bool SaveTo(const std::string& fileName);
    // When there are unsaved changes asks kSaveChangesQuestion (Yes, No, Cancel): Yes saves
    // (asking for a name when there is none) and goes on only when the save worked, No goes
    // on, Cancel stays. Without unsaved changes it goes on at once.
    bool ConfirmDiscard();
    // "Load Project..." and "Clear Project" with the question first; each is an undoable step.
    bool Load(const std::string& fileName);
    bool LoadWithDialog();
    bool Clear();
    // "Close" or the window manager's close: the question, then the editor's Close. Returns
    // whether the editor closed.
    bool Close();

    const CProjectHistory& History() const { return history_; }

private:
    std::string ProjectText();
    void Restore(const CProjectHistory::State& state);

    CMainDialog& editor_;
    CProjectHistory history_;
};

}  // namespace nimbrel
