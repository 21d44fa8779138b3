// CColorPathEditor (dialog 133): the modal editor of a colour path. It works on a copy of the
// path: the key bar on top shows the copy and lets the user pick and drag keys, the three edits
// hold the bar's start value, the current key's value and the bar's end value, "Create Key"
// asks for a unique value (dialog 138, CKeyValuePrompt), "Delete Key" removes the current key,
// and the colour editor below edits the current key's colour. After OK the caller takes the
// edited copy (EditedPath); Cancel leaves the caller's path as it was.
#pragma once

#include <string>

#include "controls/colour_editor.h"
#include "controls/colour_key_bar.h"
#include "platform/ui/dialog.h"
#include "simulation/color_path.h"

namespace nimbrel {

extern const DialogTemplate kColorPathEditorTemplate;  // 133
extern const DialogTemplate kKeyValuePromptTemplate;   // 138 "Enter Key Value"

// "Enter unique key value:" with one edit; Enter is OK and Escape is Cancel.
class CKeyValuePrompt : public CDialog {
public:
    static constexpr int kTemplate = 138;
    enum Control : int { kValueField = 1037 };

    CKeyValuePrompt(std::string text, CWnd* owner) : CDialog(kKeyValuePromptTemplate, owner), text_(std::move(text)) {}
    // The prefilled text, and after OK the entered one.
    const std::string& Text() const { return text_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    std::string text_;
};

class CColorPathEditor : public CDialog {
public:
    static constexpr int kTemplate = 133;
    enum Control : int {
        kStrip = 1020,
        kStartLabel = 1161,
        kStartField = 1021,
        kCurrentLabel = 1036,
        kCurrentField = 1029,
        kEndLabel = 1162,
        kEndField = 1022,
        kCreateKeyButton = 1019,
        kDeleteKeyButton = 1027,
        kPickerPlace = 1010,
        kOkButton = 1158,
    };

    // `path` must outlive the dialog; it is only read, when the dialog opens.
    CColorPathEditor(const CColorPath& path, std::string title, std::string axisName, CWnd* owner = nullptr);

    // The path as edited; after OK the caller copies it over its own.
    const CColorPath& EditedPath() const { return path_; }
    ColorKey* CurrentKey() const { return current_; }
    CColorKeyBar& Strip() { return strip_; }
    CColorEditor& Picker() { return picker_; }
    // The standard beep: Alt with an arrow, Home or End found no key.
    int BeepCount() const { return beeps_; }

    // Runs the editor over `owner` on `path`; on OK copies the edited path over `path` and
    // returns true. Anything else leaves `path` untouched.
    static bool Edit(CWnd& owner, CColorPath& path, const std::string& title, const std::string& axisName);

    // Enter moves to the next control instead of closing.
    void OnEnterKey() override { NextDlgCtrl(); }
    bool PreTranslateKey(Msg msg, int key) override;
    LResult WindowProc(Msg msg, WParam w, LParam l) override;

    // Number text of the edits and the prompt, as the unit edit boxes show numbers (six digits).
    static std::string FormatValue(double v);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override { NextDlgCtrl(); }

private:
    void MakeCurrent(ColorKey* key);
    void ShowCurrentValue();
    void ShowRange();
    void LeaveRangeField();
    void LeaveCurrentField();
    // The "Create Key" prompt, first showing `prefill`, until a unique value or Cancel.
    void CreateKey(std::string prefill);
    void DeleteKey();
    bool StepCurrent(int key);
    void UpdateCursorShape();
    void Beep() { ++beeps_; }

    const CColorPath& source_;
    std::string title_;
    std::string axisName_;
    CColorPath path_;
    ColorKey* current_ = nullptr;
    double pendingKeyValue_ = 0.0;
    // What the fields were last given, so a field left unchanged keeps the exact value.
    std::string shownCurrent_, shownStart_, shownEnd_;
    CColorKeyBar strip_;
    CColorEditor picker_;
    int beeps_ = 0;
};

}  // namespace nimbrel
