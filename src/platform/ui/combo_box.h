// CComboBox: a drop-down list: text entries with item data, sorted (kStyleSorted) or in
// insertion order, and at most one selected entry, which is also the window text. The user
// picks an entry from the opened list (UserSelect) or steps with Up and Down; either tells the
// parent with kNotifySelChange. Changes made by the program tell nobody.
//
// A click on the box (or F4, or Alt+Down) opens the list as a popup window below it (above it
// where the screen ends); the popup holds the mouse capture: releasing the button on an entry
// chooses it, a click elsewhere closes the list, the wheel and a scroll bar scroll it; while
// it is open Up and Down move the highlight, Enter chooses and Escape closes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/list_box.h"
#include "platform/ui/window.h"

namespace nimbrel {

class CComboBox : public CWnd {
public:
    int GetCount() const { return static_cast<int>(items_.size()); }
    int AddString(std::string_view text);
    int InsertString(int index, std::string_view text);
    int DeleteString(int index);  // entries left, or kListError
    void ResetContent();
    std::string GetLBText(int index) const;
    bool SetItemData(int index, std::uintptr_t data);
    std::uintptr_t GetItemData(int index) const;
    bool SetItemDataPtr(int index, void* p) { return SetItemData(index, reinterpret_cast<std::uintptr_t>(p)); }
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int FindString(int startAfter, std::string_view prefix) const;
    int FindStringExact(int startAfter, std::string_view text) const;
    int GetCurSel() const { return cur_; }
    bool SetCurSel(int index);  // -1 clears
    // Selects the first entry starting with `prefix`; returns it or kListError.
    int SelectString(int startAfter, std::string_view prefix);

    // The user opened the list and chose entry `index`.
    bool UserSelect(int index);

    // The drop-down list.
    void ShowDropDown(bool show);
    bool IsDroppedDown() const;
    // The popup window while it is open, else null.
    CWnd* DropDownWindow() const;
    // Entries the open list shows at once.
    static constexpr int kDropRows = 8;

    bool IsTabStop() const override { return true; }
    bool WantsKey(int key) const override;
    void OnPaint(CDeviceContext& dc) override;

protected:
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonDblClk(unsigned flags, Point p) override { OnLButtonDown(flags, p); }
    void OnKeyDown(int key) override;
    void OnKillFocus(CWnd* next) override;
    void OnDestroy() override;

private:
    struct Item {
        std::string text;
        std::uintptr_t data = 0;
    };
    bool Valid(int index) const { return index >= 0 && index < GetCount(); }
    void ShowSelection();

    friend class CComboDropDown;

    std::vector<Item> items_;
    int cur_ = kListError;
    std::unique_ptr<CWnd> dropDown_;
};

}  // namespace nimbrel
