// CFrameSlider: the timeline under the preview, a horizontal track from the first to the last
// frame with a thumb at the current one. A left press on the track puts the thumb under the
// mouse and a drag moves it on; Left, Right, Home and End move it by keyboard. Every change of
// the position by the user is reported to the parent as kNotifySelChange; a disabled slider
// takes no input and is drawn grey.
#pragma once

#include <cstdint>

#include "platform/ui/window.h"

namespace nimbrel {

class CFrameSlider : public CWnd {
public:
    // The range; a position outside it is brought inside. A last frame before the first one
    // counts as the first.
    void SetRange(int32_t first, int32_t last);
    int32_t First() const { return first_; }
    int32_t Last() const { return last_; }
    void SetPos(int32_t frame);
    int32_t Pos() const { return pos_; }
    // The frame a point of the client area stands for.
    int32_t FrameAt(int x) const;
    // The thumb's rectangle in client coordinates.
    Rect Thumb() const;

    bool IsTabStop() const override { return IsWindowEnabled(); }
    bool WantsKey(int key) const override;

protected:
    void OnPaint(CDeviceContext& dc) override;
    void OnLButtonDown(unsigned flags, Point p) override;
    void OnLButtonDblClk(unsigned flags, Point p) override { OnLButtonDown(flags, p); }
    void OnMouseMove(unsigned flags, Point p) override;
    void OnLButtonUp(unsigned flags, Point p) override;
    void OnKeyDown(int key) override;

private:
    int ThumbWidth() const { return 8 * DialogScale(); }
    // Moves to `frame` and tells the parent when it changed.
    void MoveTo(int32_t frame);

    int32_t first_ = 0;
    int32_t last_ = 0;
    int32_t pos_ = 0;
    bool dragging_ = false;
};

}  // namespace nimbrel
