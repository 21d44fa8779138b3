// CEdit: a single-line edit control. It keeps its text and a selection; typed characters replace
// the selection, Backspace and Delete remove text, Left, Right, Home and End move the caret.
// User edits tell the parent with kNotifyChange; the focus changes with kNotifySetFocus and
// kNotifyKillFocus. Reached by Tab it selects its whole text; a click gives it the focus.
#pragma once

#include <string_view>

#include "platform/ui/window.h"

namespace nimbrel {

class CEdit : public CWnd {
public:
    // Selection in characters; an end of -1 means the end of the text.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    // Replaces the selection by `text` and puts the caret after it.
    void ReplaceSel(std::string_view text);
    bool IsReadOnly() const { return HasStyle(kStyleReadOnly); }
    void SetReadOnly(bool readOnly) { ModifyStyle(kStyleReadOnly, readOnly ? std::uint32_t{kStyleReadOnly} : 0u); }

    bool IsTabStop() const override { return true; }
    void OnTabbedInto() override { SetSel(0, -1); }

protected:
    void OnChar(int ch) override;
    void OnKeyDown(int key) override;
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnTextSet() override;

private:
    int selStart_ = 0;
    int selEnd_ = 0;
};

}  // namespace nimbrel
