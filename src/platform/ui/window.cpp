// CWnd: window tree, state, geometry and the dispatch of framework messages to handlers.
#include "platform/ui/window.h"

#include <algorithm>

#include "platform/ui/dialog.h"
#include "platform/ui/ui_context.h"

namespace nimbrel {

CWnd::~CWnd() { DestroyWindow(); }

bool CWnd::CreateTopLevel(CUiContext& ctx, const Rect& screenRect)
{
    if (IsWindow()) return false;
    ctx_ = &ctx;
    MoveWindow(screenRect);
    ctx.RegisterTopLevel(*this);
    OnAttached();
    return true;
}

bool CWnd::CreateChild(CWnd& parent, const Rect& rect, int id)
{
    if (IsWindow() || !parent.IsWindow() || &parent == this) return false;
    ctx_ = parent.ctx_;
    parent_ = &parent;
    parent.children_.push_back(this);
    id_ = id;
    MoveWindow(rect);
    OnAttached();
    return true;
}

CWnd* CWnd::AdoptChild(CWnd& parent, std::unique_ptr<CWnd> child)
{
    CWnd* raw = child.get();
    raw->ctx_ = parent.ctx_;
    raw->parent_ = &parent;
    parent.children_.push_back(raw);
    parent.owned_.push_back(std::move(child));
    raw->OnAttached();
    return raw;
}

bool CWnd::SubclassDlgItem(int id, CWnd& parent)
{
    if (IsWindow() || !parent.IsWindow()) return false;
    CWnd* old = parent.GetDlgItem(id);
    if (!old || old == this) return false;
    id_ = old->id_;
    text_ = old->text_;
    style_ = old->style_;
    enabled_ = old->enabled_;
    shown_ = old->shown_;
    rect_ = old->rect_;
    dluRect_ = old->dluRect_;
    ctx_ = parent.ctx_;
    parent_ = &parent;
    std::replace(parent.children_.begin(), parent.children_.end(), old, this);
    ctx_->Replace(*old, *this);
    old->DestroyWindow();  // no longer in the parent's list, so only its own state goes
    auto it = std::find_if(parent.owned_.begin(), parent.owned_.end(),
                           [old](const std::unique_ptr<CWnd>& p) { return p.get() == old; });
    if (it != parent.owned_.end()) parent.owned_.erase(it);
    OnAttached();
    return true;
}

void CWnd::DestroyWindow()
{
    if (!ctx_) return;
    OnDestroy();
    const std::vector<CWnd*> kids = children_;
    for (CWnd* k : kids) k->DestroyWindow();
    children_.clear();
    owned_.clear();
    ctx_->Forget(*this);
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent_ = nullptr;
    ctx_ = nullptr;
}

void CWnd::SetWindowText(std::string_view text)
{
    text_.assign(text);
    OnTextSet();
    Invalidate();
}

bool CWnd::IsEnabledInTree() const
{
    for (const CWnd* w = this; w; w = w->parent_)
        if (!w->enabled_) return false;
    return true;
}

void CWnd::EnableWindow(bool enable)
{
    if (enabled_ == enable) return;
    enabled_ = enable;
    Invalidate();
    if (!enable && ctx_) ctx_->LoseInputWithin(*this);
}

bool CWnd::IsWindowVisible() const
{
    for (const CWnd* w = this; w; w = w->parent_)
        if (!w->shown_) return false;
    return true;
}

void CWnd::ShowWindow(bool show)
{
    if (shown_ == show) return;
    shown_ = show;
    Invalidate();
    if (!show && ctx_) ctx_->LoseInputWithin(*this);
}

CWnd* CWnd::GetDlgItem(int id) const
{
    for (CWnd* c : children_)
        if (c->id_ == id) return c;
    return nullptr;
}

CWnd* CWnd::FindDescendant(int id) const
{
    if (CWnd* c = GetDlgItem(id)) return c;
    for (CWnd* c : children_)
        if (CWnd* d = c->FindDescendant(id)) return d;
    return nullptr;
}

CWnd* CWnd::GetTopLevel()
{
    CWnd* w = this;
    while (w->parent_) w = w->parent_;
    return w;
}

bool CWnd::IsSelfOrDescendantOf(const CWnd* ancestor) const
{
    for (const CWnd* w = this; w; w = w->parent_)
        if (w == ancestor) return true;
    return false;
}

std::vector<CWnd*> CWnd::GetGroup() const
{
    if (!parent_) return {const_cast<CWnd*>(this)};
    const auto& sib = parent_->children_;
    const auto self = std::find(sib.begin(), sib.end(), this);
    if (self == sib.end()) return {const_cast<CWnd*>(this)};
    auto first = self;
    while (first != sib.begin() && !(*first)->HasStyle(kStyleGroup)) --first;
    auto last = self + 1;
    while (last != sib.end() && !(*last)->HasStyle(kStyleGroup)) ++last;
    return std::vector<CWnd*>(first, last);
}

void CWnd::MoveWindow(const Rect& pixels)
{
    const bool resized = pixels.Width() != rect_.Width() || pixels.Height() != rect_.Height();
    rect_ = pixels;
    dluRect_ = PixelsToDlu(pixels, DialogScale());
    Invalidate();
    if (resized && ctx_) OnSize();
}

void CWnd::MoveWindowDlu(const Rect& dlu) { MoveWindowDlu(dlu, DialogScale()); }

void CWnd::MoveWindowDlu(const Rect& dlu, int scale)
{
    rect_ = DluToPixels(dlu, scale);
    dluRect_ = dlu;
    Invalidate();
}

int CWnd::DialogScale() const { return ctx_ ? ctx_->DialogScale() : 1; }

void CWnd::Invalidate()
{
    ++redraws_;
    dirty_ = true;
    if (ctx_) ctx_->NoteInvalid();
}

bool CWnd::TreeNeedsPaint() const
{
    if (!shown_) return false;
    if (dirty_) return true;
    for (const CWnd* c : children_)
        if (c->TreeNeedsPaint()) return true;
    return false;
}

void CWnd::ValidateTree()
{
    dirty_ = false;
    for (CWnd* c : children_) c->ValidateTree();
}

std::string CWnd::ToolTipText() const
{
    const CWnd* parent = parent_;
    if (!parent || !parent->IsDialog()) return {};
    return static_cast<const CDialog*>(parent)->GetToolTip(id_);
}

Point CWnd::ClientToScreen(Point p) const
{
    for (const CWnd* w = this; w; w = w->parent_) {
        p.x += w->rect_.left;
        p.y += w->rect_.top;
    }
    return p;
}

Point CWnd::ScreenToClient(Point p) const
{
    const Point origin = ClientToScreen(Point{0, 0});
    return {p.x - origin.x, p.y - origin.y};
}

Rect CWnd::ClientToScreen(const Rect& r) const
{
    const Point o = ClientToScreen(Point{0, 0});
    return r.Offset(o.x, o.y);
}

bool CWnd::PostMessage(Msg msg, WParam w, LParam l)
{
    return ctx_ && ctx_->Post(*this, msg, w, l);
}

LResult CWnd::WindowProc(Msg msg, WParam w, LParam l)
{
    switch (msg) {
    case kMsgSetFocus: OnSetFocus(reinterpret_cast<CWnd*>(w)); return 0;
    case kMsgKillFocus: OnKillFocus(reinterpret_cast<CWnd*>(w)); return 0;
    case kMsgKeyDown: OnKeyDown(static_cast<int>(w)); return 0;
    case kMsgKeyUp: OnKeyUp(static_cast<int>(w)); return 0;
    case kMsgChar: OnChar(static_cast<int>(w)); return 0;
    case kMsgMouseMove: OnMouseMove(static_cast<unsigned>(w), ParamPoint(l)); return 0;
    case kMsgLButtonDown: OnLButtonDown(static_cast<unsigned>(w), ParamPoint(l)); return 0;
    case kMsgLButtonUp: OnLButtonUp(static_cast<unsigned>(w), ParamPoint(l)); return 0;
    case kMsgLButtonDblClk: OnLButtonDblClk(static_cast<unsigned>(w), ParamPoint(l)); return 0;
    case kMsgRButtonDown: OnRButtonDown(static_cast<unsigned>(w), ParamPoint(l)); return 0;
    case kMsgRButtonUp: OnRButtonUp(static_cast<unsigned>(w), ParamPoint(l)); return 0;
    case kMsgRButtonDblClk: OnRButtonDblClk(static_cast<unsigned>(w), ParamPoint(l)); return 0;
    case kMsgMouseWheel: return OnMouseWheel(static_cast<int>(w), ParamPoint(l)) ? 1 : 0;
    case kMsgCaptureChanged: OnCaptureChanged(reinterpret_cast<CWnd*>(l)); return 0;
    case kMsgTimer: OnTimer(static_cast<unsigned>(w)); return 0;
    case kMsgCommand: return OnCommand(static_cast<int>(w), static_cast<int>(l)) ? 1 : 0;
    case kMsgClose: OnClose(); return 0;
    case kMsgClick: OnClick(); return 0;
    default: return 0;
    }
}

void CWnd::OnSetFocus(CWnd*)
{
    Invalidate();
    if (!IsDialog()) NotifyParent(kNotifySetFocus);
}

void CWnd::OnKillFocus(CWnd*)
{
    Invalidate();
    if (!IsDialog()) NotifyParent(kNotifyKillFocus);
}

void CWnd::NotifyParent(int code)
{
    if (parent_) parent_->SendMessage(kMsgCommand, id_, code);
}

bool CWnd::SetFocus() { return ctx_ && ctx_->SetFocus(this); }
bool CWnd::HasFocus() const { return ctx_ && ctx_->GetFocus() == this; }
void CWnd::SetCapture()
{
    if (ctx_) ctx_->SetCapture(*this);
}
void CWnd::ReleaseCapture()
{
    if (ctx_ && ctx_->GetCapture() == this) ctx_->ReleaseCapture();
}
bool CWnd::HasCapture() const { return ctx_ && ctx_->GetCapture() == this; }

bool CWnd::SetTimer(unsigned id, unsigned periodMs) { return ctx_ && ctx_->SetTimer(*this, id, periodMs); }
bool CWnd::KillTimer(unsigned id) { return ctx_ && ctx_->KillTimer(*this, id); }

int CWnd::MessageBox(std::string_view text, std::string_view caption, MessageButtons buttons)
{
    if (!ctx_) return DecliningAnswer(buttons);
    return ctx_->ShowMessage(text, caption, buttons);
}

int CWnd::TextWidth(std::string_view text) const
{
    return ctx_ ? ctx_->TextWidth(text) : static_cast<int>(text.size()) * kAverageCharWidth;
}

void CollectTabStops(const CWnd& root, std::vector<CWnd*>& out)
{
    for (CWnd* c : root.GetChildren()) {
        if (!c->IsShown() || !c->IsWindowEnabled()) continue;
        if (c->IsDialog())
            CollectTabStops(*c, out);
        else if (c->IsTabStop())
            out.push_back(c);
    }
}

}  // namespace nimbrel
