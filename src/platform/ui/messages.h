// Window message numbers of the framework, the notification codes that controls send to their
// parent with kMsgCommand, and the base for application-defined messages.
#pragma once

#include <cstdint>

#include "platform/ui/ui_types.h"

namespace nimbrel {

using Msg = std::uint32_t;
using WParam = std::intptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// Framework messages. The numbers follow the host platform's, so a display backend can pass
// its own messages through unchanged.
enum : Msg {
    kMsgNull = 0,
    kMsgDestroy = 2,
    kMsgSetFocus = 7,          // wParam: CWnd* that lost the focus, or null
    kMsgKillFocus = 8,         // wParam: CWnd* that gets the focus, or null
    kMsgClose = 16,            // the window's close box
    kMsgClick = 245,           // programmatic click of a button (Enter on a focused push button)
    kMsgKeyDown = 256,         // wParam: key code
    kMsgKeyUp = 257,           // wParam: key code
    kMsgChar = 258,            // wParam: character
    kMsgCommand = 273,         // wParam: control id, lParam: NotifyCode
    kMsgTimer = 275,           // wParam: timer id
    kMsgMouseMove = 512,       // wParam: mouse flags, lParam: PointParam (client coordinates)
    kMsgLButtonDown = 513,
    kMsgLButtonUp = 514,
    kMsgLButtonDblClk = 515,
    kMsgRButtonDown = 516,
    kMsgRButtonUp = 517,
    kMsgRButtonDblClk = 518,
    kMsgMouseWheel = 522,      // wParam: notches (positive away from the user), lParam: PointParam
    kMsgCaptureChanged = 533,  // lParam: CWnd* that takes the capture, or null
};

// Application-defined messages start here; the editor's NM_ messages are NM_USER + n.
constexpr Msg NM_USER = 1024;

// Codes of kMsgCommand notifications from controls to their parent.
enum NotifyCode : int {
    kNotifyClicked = 0,        // button clicked (also the code of menu-like commands)
    kNotifySetFocus = 1,       // a control gained the keyboard focus
    kNotifyKillFocus = 2,      // a control lost the keyboard focus
    kNotifyChange = 3,         // the user changed an edit control's text
    kNotifySelChange = 4,      // the user changed a list or combo box selection
    kNotifyDoubleClicked = 5,  // a list box entry was double-clicked
};

// Points travel in lParam as two 32-bit halves; where lParam has only 32 bits (32-bit Windows)
// as two 16-bit halves, clamped, which hold every coordinate a window can have.
inline LParam PointParam(Point p)
{
    if constexpr (sizeof(LParam) >= 8) {
        return static_cast<LParam>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.y)) << 32) |
                                   static_cast<std::uint32_t>(p.x));
    } else {
        const auto half = [](int v) {
            return static_cast<std::uint16_t>(static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v));
        };
        return static_cast<LParam>((static_cast<std::uint32_t>(half(p.y)) << 16) | half(p.x));
    }
}
inline Point ParamPoint(LParam l)
{
    if constexpr (sizeof(LParam) >= 8) {
        const auto u = static_cast<std::uint64_t>(l);
        return {static_cast<std::int32_t>(static_cast<std::uint32_t>(u & 0xffffffffu)),
                static_cast<std::int32_t>(static_cast<std::uint32_t>(u >> 32))};
    } else {
        const auto u = static_cast<std::uint32_t>(l);
        return {static_cast<std::int16_t>(static_cast<std::uint16_t>(u & 0xffffu)),
                static_cast<std::int16_t>(static_cast<std::uint16_t>(u >> 16))};
    }
}

}  // namespace nimbrel
