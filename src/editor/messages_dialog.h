// CMessagesDialog: the "Messages" dialog (dialog 189): the lines an output operation
// reported, in the order produced, in one list, and "OK". Enter and Escape close it too.
#pragma once

#include <string>
#include <vector>

#include "editor/editor_dialog.h"
#include "files/report.h"

namespace nimbrel {

class CMessagesDialog : public CEditorDialog {
public:
    static constexpr int kIdList = 1000;

    CMessagesDialog(const ReportList& lines, CWnd* owner = nullptr);

    const std::vector<std::string>& Lines() const { return lines_; }

    void OnEnterKey() override { CDialog::OnEnterKey(); }

protected:
    bool OnInitDialog() override;

private:
    std::vector<std::string> lines_;
};

// Shows the lines modally over `owner` when there are any; returns the dialog's result, or 0
// when there was nothing to show.
int ShowMessages(const ReportList& lines, CWnd& owner);

}  // namespace nimbrel
