// The editor's drop-down lists as it derives them from the project: CListModel is what a window
// shows of a list (texts, the selection, whether it is enabled, the lone "(none)" entry), and
// CListModelOf<T> adds the object each entry stands for. A list is only ever filled whole from
// the program list it shows, with the entry of the object the project has chosen selected.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "containers/named_list.h"
#include "platform/ui/list_box.h"

namespace nimbrel {

class CListModel {
public:
    static constexpr const char* kNone = "(none)";

    struct Entry {
        std::string text;
    };

    // A sorted list orders its entries as the list controls do (case-insensitively, equal texts
    // in the order given); an unsorted one keeps the order given.
    explicit CListModel(bool sorted) : sorted_(sorted) {}

    int Count() const { return static_cast<int>(entries_.size()); }
    const std::vector<Entry>& Entries() const { return entries_; }
    std::vector<std::string> Texts() const;
    // The index of the selected entry, -1 for none.
    int Selection() const { return selection_; }
    // The selected entry's text, empty without a selection.
    std::string SelectedText() const;
    // The first entry, from the start, with exactly this text; -1 when none.
    int FindExact(std::string_view text) const;
    // False while the list shows only "(none)".
    bool Enabled() const { return !none_; }
    bool ShowsNone() const { return none_; }
    bool Sorted() const { return sorted_; }

protected:
    // The entries (already in the list's order) with `selected` chosen (-1 for none); without
    // any, "(none)" alone, selected.
    void Assign(std::vector<Entry> entries, int selected);
    // -1 clears the selection, except that "(none)" stays selected when it is all there is.
    void Select(int index);

private:
    bool sorted_;
    std::vector<Entry> entries_;
    int selection_ = -1;
    bool none_ = false;
};

template <typename T>
class CListModelOf : public CListModel {
public:
    using CListModel::CListModel;

    // Every entry of `source` in the list's order, and `chosen`'s entry selected (none when
    // it is not among them).
    void Fill(const CNamedList<T>& source, const T* chosen)
    {
        std::vector<std::pair<std::string, T*>> rows;
        rows.reserve(source.Count());
        for (auto& e : source) rows.emplace_back(e.name, e.object);
        if (Sorted())
            std::stable_sort(rows.begin(), rows.end(),
                             [](const auto& a, const auto& b) { return CompareListText(a.first, b.first) < 0; });
        std::vector<Entry> entries;
        entries.reserve(rows.size());
        objects_.clear();
        for (auto& [text, object] : rows) {
            entries.push_back({std::move(text)});
            objects_.push_back(object);
        }
        Assign(std::move(entries), IndexOf(chosen));
    }
    // No source at all: "(none)" alone.
    void FillNone()
    {
        objects_.clear();
        Assign({}, -1);
    }

    // The object of the entry at `index`; none outside the list or for "(none)".
    T* ObjectAt(int index) const
    {
        return index >= 0 && index < static_cast<int>(objects_.size()) ? objects_[static_cast<size_t>(index)] : nullptr;
    }
    T* SelectedObject() const { return ObjectAt(Selection()); }
    // The entry of `object`, -1 when it has none (always for a null object).
    int IndexOf(const T* object) const
    {
        if (!object) return -1;
        const auto at = std::find(objects_.begin(), objects_.end(), object);
        return at == objects_.end() ? -1 : static_cast<int>(at - objects_.begin());
    }
    // Selects the entry of `object` (none when it has no entry).
    void SelectObject(const T* object) { Select(IndexOf(object)); }

private:
    // In step with the entries; empty while "(none)" is shown.
    std::vector<T*> objects_;
};

}  // namespace nimbrel
