// The project options dialog: its fields and buttons.
#include "editor/project_options_dialog.h"

#include <limits>

#include "platform/ui/dialog_data.h"
#include "platform/ui/ui_context.h"
#include "project/directories.h"
#include "project/project_options.h"
#include "resources/project_options.h"
#include "simulation/simulation_world.h"

namespace nimbrel {

CProjectOptionsDialog::CProjectOptionsDialog(CProjectOptions& options, CSimulationWorld& world,
                                             Directories& directories, ProjectOptionsActions& actions, CWnd* owner)
    : CEditorDialog(kProjectOptionsTemplate, owner),
      options_(options),
      world_(world),
      directories_(directories),
      actions_(actions)
{
}

bool CProjectOptionsDialog::OnInitDialog()
{
    TakeOverPushButtons();
    FillFields();
    return true;
}

void CProjectOptionsDialog::FillFields()
{
    SetDlgItemText(kIdOutputPath, options_.outputDirectory);
    SetDlgItemText(kIdContentPath, directories_.ContentDirectory());
    WriteIntField(*this, kIdStartFrame, options_.startFrame);
    WriteIntField(*this, kIdStopFrame, options_.stopFrame);
    WriteIntField(*this, kIdOversampling, world_.Substeps());
}

bool CProjectOptionsDialog::StoreFields()
{
    int start = 0;
    int stop = 0;
    unsigned oversampling = 0;
    if (!ReadIntField(*this, kIdStartFrame, start)) return false;
    if (!ReadIntField(*this, kIdStopFrame, stop)) return false;
    if (!ReadUnsignedField(*this, kIdOversampling, oversampling, 1, std::numeric_limits<uint32_t>::max())) return false;
    options_.outputDirectory = GetDlgItemText(kIdOutputPath);
    options_.startFrame = start;
    options_.stopFrame = stop;
    world_.SetSubsteps(oversampling);
    return true;
}

bool CProjectOptionsDialog::OnCommand(int id, int code)
{
    if (code != kNotifyClicked) return CEditorDialog::OnCommand(id, code);
    Prompts* prompts = GetContext() ? &GetContext()->GetPrompts() : nullptr;
    switch (id) {
    case kIdClear:
        if (actions_.ClearProject()) FillFields();
        return true;
    case kIdLoad:
        if (StoreFields() && actions_.LoadProject()) FillFields();
        return true;
    case kIdSave:
        if (StoreFields()) actions_.SaveProject();
        return true;
    case kIdCreateScene:
        // The scene names the frames and the output directory as the fields show them.
        if (StoreFields()) actions_.CreateScene();
        return true;
    case kIdBrowseOutput:
        // The browse starts where the field points, typed or not; the other fields keep what
        // was typed into them.
        options_.outputDirectory = GetDlgItemText(kIdOutputPath);
        if (prompts && options_.BrowseOutputDirectory(directories_, *prompts))
            SetDlgItemText(kIdOutputPath, options_.outputDirectory);
        return true;
    case kIdBrowseContent:
        if (prompts && BrowseContentDirectory(directories_, *prompts))
            SetDlgItemText(kIdContentPath, directories_.ContentDirectory());
        return true;
    case kIdContinue:
        if (StoreFields()) EndDialog(kIdOk);
        return true;
    default:
        return CEditorDialog::OnCommand(id, code);
    }
}

}  // namespace nimbrel
