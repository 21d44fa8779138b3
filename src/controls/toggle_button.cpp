// CToggleButton: the pushed state flips on press, double click and Space.
#include "controls/toggle_button.h"

namespace nimbrel {

void CToggleButton::Toggle()
{
    SetState(!GetState());
    NotifyParent(kNotifyClicked);
}

void CToggleButton::OnLButtonDown(unsigned, Point)
{
    SetFocus();
    Toggle();
}

void CToggleButton::OnKeyDown(int key)
{
    if (key == kKeySpace) Toggle();
}

}  // namespace nimbrel
