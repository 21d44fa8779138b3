// Viewing Preferences: the data exchange, the colour buttons and "Continue".
#include "editor/viewing_preferences_dialog.h"

#include "controls/colour_editor.h"
#include "platform/ui/dialog_data.h"
#include "resources/viewing_preferences.h"

namespace nimbrel {

namespace {

// Rule 33: ClampMin with bit 32, which has no effect.
constexpr int kSpacingRange = CUnitEditBox::ClampMin | 32;

struct FlagBox {
    int id;
    uint32_t CViewOptions::*flag;
};
// In the order of the exchange.
constexpr FlagBox kFlagBoxes[] = {
    {CViewingPreferencesDialog::kIdAllCollisionShapes, &CViewOptions::viewAllCollisionShapes},
    {CViewingPreferencesDialog::kIdAllFountains, &CViewOptions::viewAllFountains},
    {CViewingPreferencesDialog::kIdGrid, &CViewOptions::viewGrid},
    {CViewingPreferencesDialog::kIdParticleTails, &CViewOptions::viewParticleTails},
    {CViewingPreferencesDialog::kIdLoadedObjects, &CViewOptions::viewLoadedObjects},
};

}  // namespace

CViewingPreferencesDialog::CViewingPreferencesDialog(CViewingPreferences& preferences, CWnd* owner)
    : CEditorDialog(kViewingPreferencesTemplate, owner), prefs_(preferences)
{
    spacing_.AttachValue(&prefs_.Options().gridSpacing);
    spacing_.SetRange(kSpacingRange, 0.0, 0.0);
}

CSwatch* CViewingPreferencesDialog::Swatch(int index) const
{
    return index >= 0 && index < CViewingPreferences::kColoursUsed ? swatches_[index] : nullptr;
}

bool CViewingPreferencesDialog::OnInitDialog()
{
    refusedOnLeave_ = false;
    TakeOverPushButtons();
    spacing_.SubclassDlgItem(kIdSpacing, *this);
    for (int i = 0; i < CViewingPreferences::kColoursUsed; ++i)
        swatches_[i] = Adopt(std::make_unique<CSwatch>(), kSwatches[i]);
    Exchange(false);
    return true;
}

bool CViewingPreferencesDialog::Exchange(bool store)
{
    CViewOptions& options = prefs_.Options();
    if (!store)
        for (int i = 0; i < CViewingPreferences::kColoursUsed; ++i)
            if (swatches_[i]) swatches_[i]->SetColour(prefs_.TableColour(i));
    if (store) {
        int spaces = 0;
        if (!ReadIntField(*this, kIdSpaces, spaces, CViewingPreferences::kMinGridSize,
                          CViewingPreferences::kMaxGridSize))
            return false;
        prefs_.SetGridSize(spaces);
    } else {
        WriteIntField(*this, kIdSpaces, options.gridSize);
    }
    for (const FlagBox& f : kFlagBoxes) {
        if (store)
            options.*f.flag = IsDlgButtonChecked(f.id) ? 1u : 0u;
        else
            CheckDlgButton(f.id, options.*f.flag ? 1 : 0);
    }
    spacing_.UpdateDisplay();
    return true;
}

void CViewingPreferencesDialog::Continue()
{
    prefs_.RebuildPens();
    if (refusedOnLeave_) return;
    if (Exchange(true)) EndDialog(kIdOk);
}

bool CViewingPreferencesDialog::OnCommand(int id, int code)
{
    if (code == kNotifyKillFocus && (id == kIdSpacing || id == kIdSpaces)) {
        refusedOnLeave_ = !Exchange(true);
        return true;
    }
    if (code != kNotifyClicked) return CEditorDialog::OnCommand(id, code);
    if (id == kIdContinue) {
        Continue();
        return true;
    }
    for (int i = 0; i < CViewingPreferences::kColoursUsed; ++i) {
        if (id != kColourButtons[i]) continue;
        uint32_t colour = prefs_.TableColour(i);
        if (PickColour(*this, colour)) {
            prefs_.SetTableColour(i, colour);
            if (swatches_[i]) swatches_[i]->SetColour(prefs_.TableColour(i));
        }
        return true;
    }
    return CEditorDialog::OnCommand(id, code);
}

bool RunViewingPreferencesDialog(CViewingPreferencesDialog& dialog, CWnd& owner)
{
    dialog.SetOwner(&owner);
    return dialog.DoModal() == kIdOk;
}

}  // namespace nimbrel
