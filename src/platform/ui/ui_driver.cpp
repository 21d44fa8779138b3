// CUiDriver: user input for tests.
#include "platform/ui/ui_driver.h"

#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/window.h"

namespace nimbrel {

namespace {

Point Centre(const CWnd& w)
{
    const Rect r = w.GetClientRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

CUiDriver::CUiDriver(CUiContext& ctx) : ctx_(ctx), previous_(ctx.GetInputSource()) { ctx_.SetInputSource(this); }

CUiDriver::~CUiDriver()
{
    if (ctx_.GetInputSource() == this) ctx_.SetInputSource(previous_);
}

CWnd* CUiDriver::Find(int id) const
{
    CWnd* root = ctx_.ActiveWindow();
    return root ? root->FindDescendant(id) : nullptr;
}

bool CUiDriver::Focus(CWnd& control) { return ctx_.FocusByKeyboard(control); }

bool CUiDriver::Focus(int id)
{
    CWnd* w = Find(id);
    return w && Focus(*w);
}

void CUiDriver::Type(std::string_view text)
{
    for (const char c : text) ctx_.Char(static_cast<unsigned char>(c));
}

bool CUiDriver::TypeInto(CWnd& control, std::string_view text)
{
    if (!Focus(control)) return false;
    if (auto* edit = dynamic_cast<CEdit*>(&control)) edit->SetSel(0, -1);
    ctx_.Char(kKeyBack);  // deletes the selected text
    Type(text);
    return true;
}

bool CUiDriver::TypeInto(int id, std::string_view text)
{
    CWnd* w = Find(id);
    return w && TypeInto(*w, text);
}

void CUiDriver::PressKey(int key)
{
    ctx_.KeyDown(key);
    ctx_.KeyUp(key);
}

namespace {

unsigned ModifierOfKey(int key)
{
    if (key == kKeyShift) return kModShift;
    if (key == kKeyControl) return kModControl;
    if (key == kKeyAlt) return kModAlt;
    return 0;
}

}  // namespace

void CUiDriver::KeyDown(int key)
{
    ctx_.SetModifiers(ctx_.Modifiers() | ModifierOfKey(key));
    ctx_.KeyDown(key);
}

void CUiDriver::KeyUp(int key)
{
    ctx_.SetModifiers(ctx_.Modifiers() & ~ModifierOfKey(key));
    ctx_.KeyUp(key);
}

void CUiDriver::ShiftTab()
{
    const unsigned mods = ctx_.Modifiers();
    ctx_.SetModifiers(mods | kModShift);
    PressKey(kKeyTab);
    ctx_.SetModifiers(mods);
}

void CUiDriver::Button(CWnd& control, Point p, Msg msg)
{
    const Point screen = control.ClientToScreen(p);
    ctx_.GetCursor().SetPos(screen);
    ctx_.MouseButton(msg, screen);
}

void CUiDriver::MouseDown(CWnd& control, Point p, bool right)
{
    Button(control, p, right ? kMsgRButtonDown : kMsgLButtonDown);
}

void CUiDriver::MouseUp(CWnd& control, Point p, bool right)
{
    Button(control, p, right ? kMsgRButtonUp : kMsgLButtonUp);
}

void CUiDriver::MouseDoubleClick(CWnd& control, Point p, bool right)
{
    Button(control, p, right ? kMsgRButtonDblClk : kMsgLButtonDblClk);
}

void CUiDriver::Click(CWnd& control)
{
    const Point p = Centre(control);
    MouseDown(control, p);
    MouseUp(control, p);
}

bool CUiDriver::Click(int id)
{
    CWnd* w = Find(id);
    if (!w) return false;
    Click(*w);
    return true;
}

void CUiDriver::DoubleClick(CWnd& control)
{
    const Point p = Centre(control);
    MouseDown(control, p);
    MouseUp(control, p);
    MouseDoubleClick(control, p);
    MouseUp(control, p);
}

void CUiDriver::RightClick(CWnd& control)
{
    const Point p = Centre(control);
    MouseDown(control, p, true);
    MouseUp(control, p, true);
}

void CUiDriver::MoveMouseTo(CWnd& control, Point p)
{
    const Point screen = control.ClientToScreen(p);
    ctx_.GetCursor().SetPos(screen);
    ctx_.MouseMove(screen);
}

void CUiDriver::MoveMouseBy(int dx, int dy)
{
    Point p = ctx_.GetCursor().GetPos();
    p.x += dx;
    p.y += dy;
    ctx_.GetCursor().SetPos(p);
    ctx_.MouseMove(p);
}

bool CUiDriver::ClickListItem(CListBox& list, int index)
{
    if (index < 0 || index >= list.GetCount()) return false;
    list.EnsureVisible(index);
    const Rect r = list.GetItemRect(index);
    const Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    MouseDown(list, p);
    MouseUp(list, p);
    return true;
}

bool CUiDriver::DoubleClickListItem(CListBox& list, int index)
{
    if (!ClickListItem(list, index)) return false;
    const Rect r = list.GetItemRect(index);
    const Point p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    MouseDoubleClick(list, p);
    MouseUp(list, p);
    return true;
}

bool CUiDriver::SelectComboItem(CComboBox& combo, int index)
{
    if (!combo.IsWindow() || !combo.IsWindowVisible() || !combo.IsEnabledInTree()) return false;
    return combo.UserSelect(index);
}

bool CUiDriver::SelectComboItem(CComboBox& combo, std::string_view text)
{
    return SelectComboItem(combo, combo.FindStringExact(-1, text));
}

void CUiDriver::CloseWindow(CWnd& window) { window.SendMessage(kMsgClose); }

std::string CUiDriver::ToolTip(const CWnd& control) const
{
    const CWnd* parent = control.GetParent();
    if (!parent || !parent->IsDialog() || !control.IsWindowVisible()) return {};
    return static_cast<const CDialog*>(parent)->GetToolTip(control.GetDlgCtrlID());
}

bool CUiDriver::Pump()
{
    if (steps_.empty()) return false;
    std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    step();
    return true;
}

}  // namespace nimbrel
