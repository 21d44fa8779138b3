// CViewingPreferencesDialog: "Viewing Preferences" (dialog 142), modal, on the viewing
// preferences: the visibility switches, the grid's spacing (a length box that keeps its
// display unit for as long as this object lives) and size ("Spaces", 1 to 50), and the five
// colour buttons with their swatches. The data exchange runs in both directions in one order:
// swatches, "Spaces", the check boxes, the spacing box. Leaving "Spacing" or "Spaces" stores
// the whole dialog; a colour button changes only the colour table; "Continue" rebuilds the
// pens, stores and closes with OK. Enter moves on; Escape and the close box cancel without a
// further exchange.
#pragma once

#include "controls/swatch.h"
#include "controls/unit_edit_box.h"
#include "editor/editor_dialog.h"
#include "project/viewing_preferences.h"

namespace nimbrel {

class CViewingPreferencesDialog : public CEditorDialog {
public:
    static constexpr int kIdGrid = 1109;
    static constexpr int kIdSpacing = 1144;
    static constexpr int kIdSpaces = 1145;
    static constexpr int kIdAllCollisionShapes = 1110;
    static constexpr int kIdAllFountains = 1113;
    static constexpr int kIdParticleTails = 1114;
    static constexpr int kIdLoadedObjects = 1121;
    static constexpr int kIdContinue = 1156;
    // Per colour table entry (normal, active item, static, misc., background): its button and
    // its swatch.
    static constexpr int kColourButtons[CViewingPreferences::kColoursUsed] = {1112, 1139, 1115, 1118, 1119};
    static constexpr int kSwatches[CViewingPreferences::kColoursUsed] = {1111, 1140, 1116, 1117, 1120};

    // The preferences must outlive the dialog object, whose spacing box stays attached to
    // their grid spacing with the rule "not negative, clamped at 0".
    explicit CViewingPreferencesDialog(CViewingPreferences& preferences, CWnd* owner = nullptr);

    CLengthEditBox& SpacingBox() { return spacing_; }
    CSwatch* Swatch(int index) const;

    // Moves the members into the controls (false) or the controls into the members (true).
    // Storing stops at a refused "Spaces" with its message and the focus on it.
    bool Exchange(bool store);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

private:
    void Continue();

    CViewingPreferences& prefs_;
    CLengthEditBox spacing_;
    CSwatch* swatches_[CViewingPreferences::kColoursUsed] = {};
    // Leaving a field was just refused: the click that took the focus away must not show the
    // refusal a second time.
    bool refusedOnLeave_ = false;
};

// Runs the dialog over `owner`; true when it ended with OK.
bool RunViewingPreferencesDialog(CViewingPreferencesDialog& dialog, CWnd& owner);

}  // namespace nimbrel
