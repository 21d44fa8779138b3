// Cursor: the mouse cursor as controls use it during drags: show and hide it (a display count,
// visible while the count is not negative) and read or set its screen position. VirtualCursor
// is the headless implementation used by tests and by the context when no display is attached;
// the input driver moves it as the user's mouse would.
#pragma once

#include "platform/ui/ui_types.h"

namespace nimbrel {

class Cursor {
public:
    virtual ~Cursor() = default;
    // Adds 1 (show) or -1 (hide) to the display count and returns the new count.
    virtual int Show(bool show) = 0;
    virtual Point GetPos() const = 0;
    virtual void SetPos(Point screen) = 0;
};

class VirtualCursor : public Cursor {
public:
    int Show(bool show) override { return count_ += show ? 1 : -1; }
    Point GetPos() const override { return pos_; }
    void SetPos(Point screen) override { pos_ = screen; }

    bool IsVisible() const { return count_ >= 0; }
    int DisplayCount() const { return count_; }

private:
    int count_ = 0;
    Point pos_;
};

}  // namespace nimbrel
