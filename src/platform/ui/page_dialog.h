// CPageDialog: a child dialog that shows a model's values (an item page, placed over its
// owner's page area). Enter moves the focus to the next control and Escape does nothing, as in
// the editor's dialogs. After the page handled a user's action it tells its owner through the
// changed handler, so the owner can show what the action changed elsewhere.
#pragma once

#include <functional>
#include <utility>

#include "platform/ui/dialog.h"

namespace nimbrel {

class CPageDialog : public CDialog {
public:
    using CDialog::CDialog;

    // The model changed: show what it holds now. Fields the user is editing keep their text.
    virtual void UpdateFromModel() {}
    void SetChangedHandler(std::function<void()> changed) { changed_ = std::move(changed); }

    void OnEnterKey() override { NextDlgCtrl(); }
    void OnEscapeKey() override {}

protected:
    void Changed()
    {
        if (changed_) changed_();
    }

private:
    std::function<void()> changed_;
};

}  // namespace nimbrel
