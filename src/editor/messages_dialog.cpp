// The Messages dialog: its list of report lines.
#include "editor/messages_dialog.h"

#include <algorithm>

#include "platform/ui/list_box.h"
#include "resources/messages_dialog.h"

namespace nimbrel {

CMessagesDialog::CMessagesDialog(const ReportList& lines, CWnd* owner) : CEditorDialog(kMessagesDialogTemplate, owner)
{
    for (const ReportLine& line : lines) lines_.push_back(line.text);
}

bool CMessagesDialog::OnInitDialog()
{
    if (auto* list = Item<CListBox>(kIdList)) {
        int widest = 0;
        for (const std::string& line : lines_) {
            list->InsertString(-1, line);
            widest = std::max(widest, TextWidth(line));
        }
        list->SetHorizontalExtent(widest);
    }
    return true;
}

int ShowMessages(const ReportList& lines, CWnd& owner)
{
    if (lines.empty()) return 0;
    CMessagesDialog dialog(lines, &owner);
    return dialog.DoModal();
}

}  // namespace nimbrel
