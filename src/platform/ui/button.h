// CButton: push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.
// A push button clicks when the left button is released over it or Space is released while it
// has the focus; a press takes the focus. A check box flips its check on a click, a radio button
// checks itself and clears the other radio buttons of its group. Every click tells the parent
// with kNotifyClicked. Of a radio group only the checked button (or the first when none is
// checked) is a tab stop. Group boxes take no input.
//
// A button may show a picture instead of its text (picture buttons): push buttons one picture,
// check boxes one for each check state, drawn as push-like buttons that stay down while
// checked. Disabled pictures are drawn embossed in grey.
#pragma once

#include "platform/gfx/image.h"
#include "platform/ui/window.h"

namespace nimbrel {

enum class ButtonKind { kPush, kCheckBox, kRadio, kGroupBox, kOwnerDraw };

class CButton : public CWnd {
public:
    explicit CButton(ButtonKind kind = ButtonKind::kPush) : kind_(kind) {}

    ButtonKind Kind() const { return kind_; }
    // Check state of check boxes and radio buttons: 0 or 1. Setting it clears no other button.
    int GetCheck() const { return check_; }
    void SetCheck(int check);
    // The pushed (highlighted) look.
    bool GetState() const { return pushed_; }
    void SetState(bool pushed);
    // A click as by the user: the check changes as the kind says, then the parent is told.
    void Click();
    // The pictures are not owned and must outlive the button's window; null shows the text.
    void SetPictures(const CImage* picture, const CImage* checkedPicture = nullptr);
    const CImage* Picture() const { return check_ && checkedPicture_ ? checkedPicture_ : picture_; }

    void OnPaint(CDeviceContext& dc) override;

    bool IsTabStop() const override;
    bool IsHitTestable() const override { return kind_ != ButtonKind::kGroupBox; }
    bool IsPushButtonLike() const override
    {
        return kind_ == ButtonKind::kPush || kind_ == ButtonKind::kOwnerDraw;
    }

protected:
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonDblClk(unsigned flags, Point p) override { OnLButtonDown(flags, p); }
    void OnLButtonUp(unsigned flags, Point p) override;
    void OnMouseMove(unsigned flags, Point p) override;
    void OnKeyDown(int key) override;
    void OnKeyUp(int key) override;
    void OnKillFocus(CWnd* next) override;
    void OnCaptureChanged(CWnd* newCapture) override;
    void OnClick() override { Click(); }

private:
    void PaintPushButton(CDeviceContext& dc, bool down);

    ButtonKind kind_;
    const CImage* picture_ = nullptr;
    const CImage* checkedPicture_ = nullptr;
    int check_ = 0;
    bool pushed_ = false;
    bool mouseDown_ = false;
    bool spaceDown_ = false;
};

}  // namespace nimbrel
