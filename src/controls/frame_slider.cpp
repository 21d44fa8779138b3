// The frame slider: mapping between frames and pixels, mouse and keys, painting.
#include "controls/frame_slider.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/device_context.h"
#include "platform/ui/classic_look.h"
#include "platform/ui/messages.h"

namespace nimbrel {

void CFrameSlider::SetRange(int32_t first, int32_t last)
{
    first_ = first;
    last_ = std::max(first, last);
    if (pos_ < first_ || pos_ > last_) pos_ = std::clamp(pos_, first_, last_);
    Invalidate();
}

void CFrameSlider::SetPos(int32_t frame)
{
    frame = std::clamp(frame, first_, last_);
    if (frame == pos_) return;
    pos_ = frame;
    Invalidate();
}

int32_t CFrameSlider::FrameAt(int x) const
{
    const Rect r = GetClientRect();
    const int travel = r.Width() - ThumbWidth();
    if (travel <= 0 || last_ <= first_) return first_;
    const double at = static_cast<double>(x - r.left - ThumbWidth() / 2) / travel;
    const double frame = first_ + std::round(at * (static_cast<double>(last_) - first_));
    return static_cast<int32_t>(std::clamp(frame, static_cast<double>(first_), static_cast<double>(last_)));
}

Rect CFrameSlider::Thumb() const
{
    const Rect r = GetClientRect();
    const int travel = std::max(0, r.Width() - ThumbWidth());
    const int x = last_ > first_ ? static_cast<int>(std::lround(static_cast<double>(pos_ - first_) * travel /
                                                                (static_cast<double>(last_) - first_)))
                                 : 0;
    return {r.left + x, r.top, r.left + x + ThumbWidth(), r.bottom};
}

bool CFrameSlider::WantsKey(int key) const
{
    return key == kKeyLeft || key == kKeyRight || key == kKeyHome || key == kKeyEnd;
}

void CFrameSlider::MoveTo(int32_t frame)
{
    frame = std::clamp(frame, first_, last_);
    if (frame == pos_) return;
    pos_ = frame;
    Invalidate();
    NotifyParent(kNotifySelChange);
}

void CFrameSlider::OnLButtonDown(unsigned, Point p)
{
    if (!IsWindowEnabled()) return;
    SetFocus();
    SetCapture();
    dragging_ = true;
    MoveTo(FrameAt(p.x));
}

void CFrameSlider::OnMouseMove(unsigned flags, Point p)
{
    if (!dragging_) return;
    if (!(flags & kMouseLeft) || !IsWindowEnabled()) {
        OnLButtonUp(flags, p);
        return;
    }
    MoveTo(FrameAt(p.x));
}

void CFrameSlider::OnLButtonUp(unsigned, Point)
{
    if (!dragging_) return;
    dragging_ = false;
    ReleaseCapture();
}

void CFrameSlider::OnKeyDown(int key)
{
    if (!IsWindowEnabled()) return;
    switch (key) {
    case kKeyLeft: MoveTo(pos_ - 1); break;
    case kKeyRight: MoveTo(pos_ + 1); break;
    case kKeyHome: MoveTo(first_); break;
    case kKeyEnd: MoveTo(last_); break;
    default: break;
    }
}

void CFrameSlider::OnPaint(CDeviceContext& dc)
{
    const Rect r = GetClientRect();
    dc.FillRect(r, CBrush(classic::kFace));
    // The groove along the middle, then the thumb.
    const int mid = (r.top + r.bottom) / 2;
    const int inset = ThumbWidth() / 2;
    classic::DrawThinSunken(dc, {r.left + inset, mid - 2 * DialogScale(), r.right - inset, mid + 2 * DialogScale()});
    const Rect thumb = Thumb();
    classic::DrawRaised(dc, thumb);
    if (!IsWindowEnabled()) {
        classic::VLine(dc, (thumb.left + thumb.right) / 2, thumb.top + 3, thumb.bottom - 3, classic::kShadow);
    } else {
        classic::VLine(dc, (thumb.left + thumb.right) / 2, thumb.top + 3, thumb.bottom - 3, classic::kDarkShadow);
    }
    if (HasFocus()) classic::DrawFocusRect(dc, r);
}

}  // namespace nimbrel
