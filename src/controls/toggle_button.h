// CToggleButton: a push button that stays pressed after a click and comes up on the next one.
// A left press, a left double click or the Space key flips the pushed state (the button's
// highlight state, GetState) and then reports the click to the parent; releasing the mouse
// button or the key does nothing. Enter on the focused button counts as a click.
#pragma once

#include "platform/ui/button.h"

namespace nimbrel {

class CToggleButton : public CButton {
public:
    CToggleButton() : CButton(ButtonKind::kPush) {}

    bool IsPushed() const { return GetState(); }
    // Flips the state and tells the parent, as a click does.
    void Toggle();

protected:
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonDblClk(unsigned, Point) override { Toggle(); }
    void OnLButtonUp(unsigned, Point) override {}
    void OnMouseMove(unsigned, Point) override {}
    void OnKeyDown(int key) override;
    void OnKeyUp(int) override {}
    void OnCaptureChanged(CWnd*) override {}
    void OnClick() override { Toggle(); }
};

}  // namespace nimbrel
