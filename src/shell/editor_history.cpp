// Editor history: undo and redo by reloading project texts, unsaved changes and the title.
#include "shell/editor_history.h"

#include <sstream>
#include <vector>

#include "geometry/real_format.h"
#include "shell/main_dialog.h"
#include "shell/recording.h"
#include "project/directories.h"
#include "project/item_page.h"
#include "project/item_type_table.h"

namespace nimbrel {

CEditorHistory::CEditorHistory(CMainDialog& editor, size_t maxSteps) : editor_(editor), history_(maxSteps) {}

std::string CEditorHistory::ProjectText()
{
    // Every value exactly as it is: an undo must not round what the saved file rounds.
    ExactRealsScope exact;
    std::ostringstream out;
    editor_.ProjectFile().Write(out);
    return out.str();
}

void CEditorHistory::Start(const std::string& fileName) { history_.Reset(ProjectText(), fileName); }

bool CEditorHistory::Checkpoint()
{
    if (editor_.Transport().RecordPushed()) return false;
    return history_.Record(ProjectText(), history_.CurrentLabel());
}

// Undo reloads the project, which ends a recording; so there is none while recording.
bool CEditorHistory::CanUndo() const { return history_.CanUndo() && !editor_.Transport().RecordPushed(); }
bool CEditorHistory::CanRedo() const { return history_.CanRedo() && !editor_.Transport().RecordPushed(); }

bool CEditorHistory::Undo()
{
    // A change not yet handed in is the step to undo.
    Checkpoint();
    if (!CanUndo()) return false;
    Restore(*history_.Undo());
    return true;
}

bool CEditorHistory::Redo()
{
    if (!CanRedo()) return false;
    Restore(*history_.Redo());
    return true;
}

void CEditorHistory::Restore(const CProjectHistory::State& state)
{
    // What the user was looking at, by name, to choose again where it still exists.
    CItemTypeTable& table = editor_.TypeTable();
    const std::string type = editor_.CurrentPage() ? editor_.CurrentPage()->GetTypeName() : std::string();
    std::vector<std::string> actives;
    for (size_t i = 0; i < table.Count(); ++i) {
        const CItemPage* page = table.PageAt(i);
        actives.push_back(page->ActiveInstance() ? page->InstanceNameOf(*page->ActiveInstance()) : std::string());
    }
    const std::string source = editor_.ViewSourceList().ShowsNone() ? std::string() : editor_.ViewSourceList().SelectedText();
    const std::string target = editor_.ManipulatorList().ShowsNone() ? std::string() : editor_.ManipulatorList().SelectedText();
    const bool playing = editor_.Transport().Playing();
    const int32_t frame = editor_.Transport().CurrentFrame();

    editor_.Transport().StopPlayback();
    std::istringstream in(state.text);
    editor_.ProjectFile().Read(in, state.label);

    // Choosing the page shows its first instance; the remembered ones are chosen after it.
    if (!type.empty()) editor_.SelectItemType(type);
    for (size_t i = 0; i < table.Count() && i < actives.size(); ++i) {
        CItemPage* page = table.PageAt(i);
        if (actives[i].empty() || !page->FindInstance(actives[i])) continue;
        if (page == editor_.CurrentPage()) editor_.SelectActiveInstance(actives[i]);
        else page->SetActiveInstance(actives[i]);
    }
    if (!source.empty()) editor_.SelectCameraSource(source);
    if (!target.empty()) editor_.SelectMouseTarget(target);
    // The transport's time is no project change: the simulation comes back to the frame.
    if (frame > editor_.Transport().StartFrame()) editor_.SimulateToFrame(frame);
    if (playing) editor_.ClickPlay();
}

std::string CEditorHistory::Title() const
{
    std::string name = FileName().empty() ? std::string(kUntitledProject) : FileNamePart(FileName());
    if (Modified()) name += '*';
    return name + " - " + kProductTitle;
}

bool CEditorHistory::SaveTo(const std::string& fileName)
{
    Checkpoint();
    if (fileName.empty() || editor_.SaveProject(fileName) != SaveResult::kSaved) return false;
    history_.Relabel(fileName);
    history_.MarkSaved();
    return true;
}

bool CEditorHistory::SaveWithDialog()
{
    FileDialogRequest request = editor_.ProjectFile().DialogRequest(true);
    if (!FileName().empty()) request.fileName = FileName();
    std::vector<std::string> paths;
    if (!editor_.GetPrompts().FileDialog(request, paths) || paths.empty()) return false;
    return SaveTo(paths.front());
}

bool CEditorHistory::Save() { return FileName().empty() ? SaveWithDialog() : SaveTo(FileName()); }

bool CEditorHistory::ConfirmDiscard()
{
    Checkpoint();
    if (!Modified()) return true;
    const int answer = editor_.GetPrompts().MessageBox(kSaveChangesQuestion, kProductTitle, MessageButtons::kYesNoCancel);
    if (answer == kIdYes) return Save();
    return answer == kIdNo;
}

bool CEditorHistory::Load(const std::string& fileName)
{
    if (!ConfirmDiscard()) return false;
    if (!Loaded(editor_.LoadProject(fileName))) return false;
    history_.Record(ProjectText(), fileName);
    history_.MarkSaved();
    return true;
}

bool CEditorHistory::LoadWithDialog()
{
    if (!ConfirmDiscard()) return false;
    std::vector<std::string> paths;
    if (!editor_.GetPrompts().FileDialog(editor_.ProjectFile().DialogRequest(false), paths) || paths.empty())
        return false;
    if (!Loaded(editor_.LoadProject(paths.front()))) return false;
    history_.Record(ProjectText(), paths.front());
    history_.MarkSaved();
    return true;
}

bool CEditorHistory::Clear()
{
    if (!ConfirmDiscard()) return false;
    if (!editor_.ClearProject()) return false;
    // A cleared project has no file and nothing in it to lose.
    history_.Record(ProjectText(), std::string());
    history_.MarkSaved();
    return true;
}

bool CEditorHistory::Close()
{
    editor_.Transport().StopPlayback();
    if (!ConfirmDiscard()) return false;
    editor_.Close();
    return true;
}

}  // namespace nimbrel
