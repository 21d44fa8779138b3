// The shown part of the editor's lists: texts, the selection and the "(none)" entry.
#include "shell/list_model.h"

namespace nimbrel {

std::vector<std::string> CListModel::Texts() const
{
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.text);
    return out;
}

std::string CListModel::SelectedText() const
{
    return selection_ >= 0 && selection_ < Count() ? entries_[static_cast<size_t>(selection_)].text : std::string();
}

int CListModel::FindExact(std::string_view text) const
{
    for (int i = 0; i < Count(); ++i)
        if (entries_[static_cast<size_t>(i)].text == text) return i;
    return -1;
}

void CListModel::Assign(std::vector<Entry> entries, int selected)
{
    entries_ = std::move(entries);
    none_ = entries_.empty();
    if (none_) {
        entries_.push_back({kNone});
        selection_ = 0;
    } else {
        selection_ = selected >= 0 && selected < Count() ? selected : -1;
    }
}

void CListModel::Select(int index)
{
    if (none_) return;
    selection_ = index >= 0 && index < Count() ? index : -1;
}

}  // namespace nimbrel
