// CSpinButton: the small up/down button beside a numeric field. Clicking its upper or lower half
// steps the field by one unit; dragging steps it by the distance the mouse travels while the
// cursor stays hidden and pinned on the button. Each step reaches the parent as NM_SPIN with the
// button's id and the signed step.
#pragma once

#include "platform/gfx/colour.h"
#include "platform/gfx/device_context.h"
#include "platform/ui/button.h"
#include "platform/ui/messages.h"

namespace nimbrel {

// wParam: the button's control id; lParam: the step, +1 or -1 for a click, the signed pixel
// distance (positive upwards) for a drag step.
constexpr Msg NM_SPIN = NM_USER + 210;

// The colours a spin button is drawn in: the brush its parent gives for buttons and the
// system's button colours (the classic grey scheme unless the caller passes others).
struct SpinButtonColours {
    Colour face = MakeRGB(192, 192, 192);
    Colour text = MakeRGB(0, 0, 0);
    Colour disabledText = MakeRGB(128, 128, 128);
    Colour shadow = MakeRGB(128, 128, 128);
    Colour highlight = MakeRGB(255, 255, 255);
};

class CSpinButton : public CButton {
public:
    enum State { kIdle = 0, kUpperPressed = 1, kLowerPressed = 2 };

    CSpinButton() : CButton(ButtonKind::kOwnerDraw) {}

    int GetSpinState() const { return state_; }
    // y of the boundary between the halves; rows at or above it belong to the upper half.
    int GetMiddle() const { return middle_; }
    const Rect& GetSpinRect() const { return client_; }

    // Paints the button in client coordinates: the face, then the upper half (top to
    // middle + 1) and the lower half (middle to bottom), each an outline with cut corners, a
    // bevel unless that half is pressed, and an arrow of rows 1, 3 and 5 pixels wide.
    void Draw(CDeviceContext& dc, const SpinButtonColours& colours = {}) const;
    void OnPaint(CDeviceContext& dc) override { Draw(dc); }

    bool IsTabStop() const override { return false; }
    bool IsPushButtonLike() const override { return false; }

protected:
    // Takes the client rectangle and the middle when it becomes a window.
    void OnAttached() override;
    void OnLButtonDown(unsigned, Point p) override { Press(p); }
    void OnRButtonDown(unsigned, Point p) override { Press(p); }
    void OnLButtonUp(unsigned, Point) override { Release(); }
    void OnRButtonUp(unsigned, Point) override { Release(); }
    void OnLButtonDblClk(unsigned, Point p) override { PressAndRelease(p); }
    void OnRButtonDblClk(unsigned, Point p) override { PressAndRelease(p); }
    void OnMouseMove(unsigned flags, Point p) override;
    // Losing the capture to someone else ends a press without a step, showing the cursor again.
    void OnCaptureChanged(CWnd* newCapture) override;
    void OnDestroy() override;
    void OnKeyDown(int) override {}
    void OnKeyUp(int) override {}
    void OnClick() override {}

private:
    void Press(Point p);
    void Release();
    void PressAndRelease(Point p);
    void SetSpinState(int state);
    void EndPress();
    void Notify(int step);

    int state_ = kIdle;
    int middle_ = 0;
    Rect client_;
};

}  // namespace nimbrel
