// CUiContext: message queue, clock and timers, focus and capture, input routing, modal loops.
#include "platform/ui/ui_context.h"

#include <algorithm>

#include "platform/gfx/font.h"
#include "platform/ui/dialog.h"
#include "platform/ui/tool_tip.h"
#include "platform/ui/window.h"

namespace nimbrel {

namespace {

CDialog* DialogOf(CWnd* w)
{
    for (; w; w = w->GetParent())
        if (w->IsDialog()) return static_cast<CDialog*>(w);
    return nullptr;
}

CWnd* Descend(CWnd* w, Point screen)
{
    for (CWnd* c : w->GetChildren()) {
        if (!c->IsShown() || !c->IsHitTestable()) continue;
        if (c->ClientToScreen(c->GetClientRect()).Contains(screen)) return Descend(c, screen);
    }
    return w;
}

}  // namespace

CUiContext::CUiContext() = default;

CUiContext::~CUiContext()
{
    tip_.reset();
    while (!topLevels_.empty()) topLevels_.back()->DestroyWindow();
}

std::shared_ptr<CFont> CUiContext::PaintFont() const
{
    if (font_) return font_;
    if (scale_ == 1) return DefaultFont();
    // One shared font per scale, so every window of a scaled context measures alike.
    static std::shared_ptr<CFont> scaled[kMaxDialogScale + 1];
    auto& f = scaled[scale_];
    if (!f) f = std::make_shared<CFont>(DefaultFontPath(), CFont::kDefaultPixelSize * scale_);
    return f;
}

void CUiContext::SetDialogScale(int scale) { scale_ = std::clamp(scale, 1, kMaxDialogScale); }

bool CUiContext::CaretVisible() const { return ((now_ - caretEpoch_) / kCaretBlinkMs) % 2 == 0; }

void CUiContext::ResetCaretBlink()
{
    const bool was = CaretVisible();
    caretEpoch_ = now_;
    if (!was && focus_ && focus_->UsesCaret()) focus_->Invalidate();
}

CWnd* CUiContext::ToolTipWindow() const { return tip_ && tip_->IsWindow() && tip_->IsShown() ? tip_.get() : nullptr; }

std::optional<std::uint64_t> CUiContext::NextTimerDue() const
{
    std::optional<std::uint64_t> due;
    const auto consider = [&due](std::uint64_t t) {
        if (!due || t < *due) due = t;
    };
    for (const Timer& t : timers_) consider(t.due);
    if (focus_ && focus_->UsesCaret()) consider(caretEpoch_ + ((now_ - caretEpoch_) / kCaretBlinkMs + 1) * kCaretBlinkMs);
    if (ToolTipWindow())
        consider(tipShownAt_ + kToolTipShowMs);
    else if (hover_ && !hoverDone_)
        consider(hoverSince_ + kToolTipDelayMs);
    return due;
}

void CUiContext::HideToolTip()
{
    if (tip_ && tip_->IsWindow()) tip_->DestroyWindow();
    tipText_.clear();
}

void CUiContext::UpdateHover(Point screen)
{
    CWnd* w = WindowFromPoint(screen);
    // A tip belongs to the control under the mouse; the dialog's own area has none.
    if (w == hover_) return;
    HideToolTip();
    hover_ = w;
    hoverSince_ = now_;
    hoverDone_ = false;
}

// Runs after the clock moved from `before` to now: the caret's phase and the tool tip.
void CUiContext::UpdateTimedState(std::uint64_t before)
{
    if (focus_ && focus_->UsesCaret() && (before - caretEpoch_) / kCaretBlinkMs != (now_ - caretEpoch_) / kCaretBlinkMs)
        focus_->Invalidate();
    if (ToolTipWindow()) {
        if (now_ >= tipShownAt_ + kToolTipShowMs) HideToolTip();
        return;
    }
    if (!hover_ || hoverDone_ || now_ < hoverSince_ + kToolTipDelayMs) return;
    hoverDone_ = true;
    if (capture_ || buttons_) return;
    const std::string text = hover_->ToolTipText();
    if (text.empty()) return;
    if (!tip_) tip_ = std::make_unique<CToolTipWindow>();
    if (!tip_->IsWindow()) tip_->CreateTopLevel(*this, {0, 0, 1, 1});
    const Point at = cursor_->GetPos();
    static_cast<CToolTipWindow*>(tip_.get())->Place(text, {at.x, at.y + 20 * scale_});
    tipText_ = text;
    tipShownAt_ = now_;
}

int CUiContext::ShowMessage(std::string_view text, std::string_view caption, MessageButtons buttons)
{
    return prompts_->MessageBox(text, caption.empty() ? std::string_view(appTitle_) : caption, buttons);
}

int CUiContext::TextWidth(std::string_view text) const
{
    if (measure_) return measure_(text);
    if (font_ && font_->Ready()) return font_->TextWidth(text);
    return static_cast<int>(text.size()) * kAverageCharWidth * scale_;
}

// ---- queued messages ----

bool CUiContext::Post(CWnd& target, Msg msg, WParam w, LParam l)
{
    if (target.GetContext() != this) return false;
    queue_.push_back({&target, msg, w, l});
    return true;
}

void CUiContext::DeliverPosted()
{
    // Popped before dispatch, so a nested delivery (a modal loop inside a handler) never
    // delivers a message twice.
    while (!queue_.empty()) {
        const Posted p = queue_.front();
        queue_.pop_front();
        p.target->SendMessage(p.msg, p.w, p.l);
    }
}

// ---- clock and timers ----

void CUiContext::AdvanceClock(std::uint64_t ms)
{
    EventScope scope(*this);
    const std::uint64_t target = now_ + ms;
    for (;;) {
        Timer* next = nullptr;
        for (Timer& t : timers_) {
            if (t.due > target) continue;
            if (!next || t.due < next->due || (t.due == next->due && t.order < next->order)) next = &t;
        }
        if (!next) break;
        now_ = next->due;
        next->due += next->period;
        CWnd* wnd = next->wnd;
        const unsigned id = next->id;
        wnd->SendMessage(kMsgTimer, id);
        if (depth_ == 1) DeliverPosted();
    }
    const std::uint64_t before = now_;
    now_ = target;
    UpdateTimedState(before);
}

bool CUiContext::SetTimer(CWnd& wnd, unsigned id, unsigned periodMs)
{
    if (wnd.GetContext() != this) return false;
    const unsigned period = std::max(periodMs, 1u);
    for (Timer& t : timers_) {
        if (t.wnd == &wnd && t.id == id) {
            t.period = period;
            t.due = now_ + period;
            return true;
        }
    }
    timers_.push_back({&wnd, id, period, now_ + period, timerOrder_++});
    return true;
}

bool CUiContext::KillTimer(CWnd& wnd, unsigned id)
{
    const auto it = std::find_if(timers_.begin(), timers_.end(),
                                 [&](const Timer& t) { return t.wnd == &wnd && t.id == id; });
    if (it == timers_.end()) return false;
    timers_.erase(it);
    return true;
}

unsigned CUiContext::TimerPeriod(const CWnd& wnd, unsigned id) const
{
    for (const Timer& t : timers_)
        if (t.wnd == &wnd && t.id == id) return t.period;
    return 0;
}

// ---- focus and capture ----

bool CUiContext::SetFocus(CWnd* wnd)
{
    if (wnd == focus_) return true;
    const auto usable = [this](CWnd* w) {
        if (w->GetContext() != this || !w->IsWindowVisible() || !w->IsEnabledInTree()) return false;
        const CDialog* modal = ActiveModal();
        return !modal || w->IsSelfOrDescendantOf(modal);
    };
    if (wnd && !usable(wnd)) return false;
    CWnd* old = focus_;
    focus_ = nullptr;
    pendingFocus_ = wnd;
    if (old) old->SendMessage(kMsgKillFocus, reinterpret_cast<WParam>(wnd));
    if (focus_) {
        // The loser's handler moved the focus elsewhere; that move stands.
        pendingFocus_ = nullptr;
        return focus_ == wnd;
    }
    // The new window may have gone away or become unusable during the handler.
    if (wnd && (pendingFocus_ != wnd || !usable(wnd))) {
        pendingFocus_ = nullptr;
        return false;
    }
    pendingFocus_ = nullptr;
    focus_ = wnd;
    if (wnd) wnd->SendMessage(kMsgSetFocus, reinterpret_cast<WParam>(old));
    return true;
}

bool CUiContext::FocusByKeyboard(CWnd& wnd)
{
    if (!SetFocus(&wnd) || focus_ != &wnd) return false;
    wnd.OnTabbedInto();
    return true;
}

bool CUiContext::MoveFocus(bool forward)
{
    CWnd* root = focus_ ? focus_->GetTopLevel() : ActiveWindow();
    if (!root) return false;
    std::vector<CWnd*> stops;
    CollectTabStops(*root, stops);
    if (stops.empty()) return false;
    const auto n = static_cast<long>(stops.size());
    const auto it = std::find(stops.begin(), stops.end(), focus_);
    long next;
    if (it == stops.end())
        next = forward ? 0 : n - 1;
    else
        next = ((it - stops.begin()) + (forward ? 1 : n - 1)) % n;
    return FocusByKeyboard(*stops[static_cast<std::size_t>(next)]);
}

void CUiContext::SetCapture(CWnd& wnd)
{
    if (capture_ == &wnd || wnd.GetContext() != this) return;
    CWnd* old = capture_;
    capture_ = &wnd;
    if (old) old->SendMessage(kMsgCaptureChanged, 0, reinterpret_cast<LParam>(&wnd));
}

void CUiContext::ReleaseCapture()
{
    CWnd* old = capture_;
    capture_ = nullptr;
    if (old) old->SendMessage(kMsgCaptureChanged, 0, 0);
}

// ---- input ----

void CUiContext::KeyDown(int key)
{
    EventScope scope(*this);
    HideToolTip();
    hoverDone_ = true;
    ResetCaretBlink();
    if (PreTranslateKey(kMsgKeyDown, key)) return;
    CWnd* f = focus_;
    if (f && f->WantsKey(key)) {
        f->SendMessage(kMsgKeyDown, key);
        return;
    }
    switch (key) {
    case kKeyTab:
        MoveFocus(!(modifiers_ & kModShift));
        return;
    case kKeyReturn:
        if (f && f->IsPushButtonLike()) {
            f->SendMessage(kMsgClick);
            return;
        }
        if (CDialog* d = DialogOf(f ? f : ActiveWindow())) d->OnEnterKey();
        return;
    case kKeyEscape:
        if (CDialog* d = DialogOf(f ? f : ActiveWindow())) d->OnEscapeKey();
        return;
    default:
        if (f) f->SendMessage(kMsgKeyDown, key);
    }
}

void CUiContext::KeyUp(int key)
{
    EventScope scope(*this);
    if (PreTranslateKey(kMsgKeyUp, key)) return;
    if (focus_) focus_->SendMessage(kMsgKeyUp, key);
}

bool CUiContext::PreTranslateKey(Msg msg, int key)
{
    for (CWnd* w = focus_ ? focus_ : ActiveWindow(); w; w = w->GetParent())
        if (w->IsDialog() && static_cast<CDialog*>(w)->PreTranslateKey(msg, key)) return true;
    return false;
}

void CUiContext::Char(int ch)
{
    EventScope scope(*this);
    ResetCaretBlink();
    if (focus_) focus_->SendMessage(kMsgChar, ch);
}

int CUiContext::CursorShapeAt(Point screen) const
{
    const CWnd* w = MouseTarget(screen);
    return w ? w->CursorShape() : kCursorArrow;
}

CWnd* CUiContext::MouseTarget(Point screen) const
{
    if (capture_) return capture_;
    CWnd* w = WindowFromPoint(screen);
    return w && w->IsEnabledInTree() ? w : nullptr;
}

void CUiContext::MouseButton(Msg message, Point screen)
{
    EventScope scope(*this);
    HideToolTip();
    hoverDone_ = true;
    ResetCaretBlink();
    switch (message) {
    case kMsgLButtonDown:
    case kMsgLButtonDblClk: buttons_ |= kMouseLeft; break;
    case kMsgLButtonUp: buttons_ &= ~kMouseLeft; break;
    case kMsgRButtonDown:
    case kMsgRButtonDblClk: buttons_ |= kMouseRight; break;
    case kMsgRButtonUp: buttons_ &= ~kMouseRight; break;
    default: return;
    }
    CWnd* target = MouseTarget(screen);
    if (!target) return;
    const unsigned flags = buttons_ | (modifiers_ & (kModShift | kModControl));
    target->SendMessage(message, flags, PointParam(target->ScreenToClient(screen)));
}

void CUiContext::MouseMove(Point screen)
{
    EventScope scope(*this);
    if (!capture_) UpdateHover(screen);
    CWnd* target = MouseTarget(screen);
    if (!target) return;
    const unsigned flags = buttons_ | (modifiers_ & (kModShift | kModControl));
    target->SendMessage(kMsgMouseMove, flags, PointParam(target->ScreenToClient(screen)));
}

void CUiContext::MouseWheel(Point screen, int notches)
{
    EventScope scope(*this);
    HideToolTip();
    for (CWnd* w = MouseTarget(screen); w; w = w->GetParent())
        if (w->IsEnabledInTree() && w->SendMessage(kMsgMouseWheel, notches, PointParam(w->ScreenToClient(screen))) != 0)
            return;
}

// ---- windows ----

CWnd* CUiContext::WindowFromPoint(Point screen) const
{
    const auto hits = [screen](CWnd* top) {
        return top->IsShown() && top->IsHitTestable() && top->GetWindowRect().Contains(screen);
    };
    if (CDialog* modal = ActiveModal()) return hits(modal) ? Descend(modal, screen) : nullptr;
    for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it)
        if (hits(*it)) return Descend(*it, screen);
    return nullptr;
}

CWnd* CUiContext::ActiveWindow() const
{
    if (CDialog* modal = ActiveModal()) return modal;
    for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it)
        if ((*it)->IsShown() && !(*it)->IsPopup()) return *it;
    return nullptr;
}

void CUiContext::RegisterTopLevel(CWnd& wnd) { topLevels_.push_back(&wnd); }

void CUiContext::Forget(CWnd& wnd)
{
    CWnd* w = &wnd;
    if (focus_ == w) focus_ = nullptr;
    if (pendingFocus_ == w) pendingFocus_ = nullptr;
    if (capture_ == w) capture_ = nullptr;
    std::erase_if(timers_, [w](const Timer& t) { return t.wnd == w; });
    std::erase_if(queue_, [w](const Posted& p) { return p.target == w; });
    std::erase(topLevels_, w);
    if (hover_ == w || (hover_ && hover_->IsSelfOrDescendantOf(w))) {
        hover_ = nullptr;
        if (tip_.get() != w) HideToolTip();
    }
    for (ModalEntry& m : modal_)
        if (m.savedFocus == w) m.savedFocus = nullptr;
}

void CUiContext::Replace(CWnd& old, CWnd& now)
{
    if (hover_ == &old) hover_ = &now;
    if (focus_ == &old) focus_ = &now;
    if (pendingFocus_ == &old) pendingFocus_ = &now;
    if (capture_ == &old) capture_ = &now;
    for (Timer& t : timers_)
        if (t.wnd == &old) t.wnd = &now;
    for (Posted& p : queue_)
        if (p.target == &old) p.target = &now;
    for (ModalEntry& m : modal_)
        if (m.savedFocus == &old) m.savedFocus = &now;
}

void CUiContext::LoseInputWithin(CWnd& wnd)
{
    if (focus_ && focus_->IsSelfOrDescendantOf(&wnd)) SetFocus(nullptr);
    if (capture_ && capture_->IsSelfOrDescendantOf(&wnd)) ReleaseCapture();
}

void CUiContext::PushModal(CDialog& dialog) { modal_.push_back({&dialog, focus_}); }

int CUiContext::RunModalLoop(CDialog& dialog)
{
    for (;;) {
        DeliverPosted();
        if (dialog.HasEnded()) break;
        if (!input_ || !input_->Pump()) {
            dialog.EndDialog(kModalFailed);
            break;
        }
    }
    DeliverPosted();
    return dialog.Result();
}

CWnd* CUiContext::PopModal(CDialog& dialog)
{
    for (auto it = modal_.rbegin(); it != modal_.rend(); ++it) {
        if (it->dialog == &dialog) {
            CWnd* saved = it->savedFocus;
            modal_.erase(std::next(it).base());
            return saved;
        }
    }
    return nullptr;
}

}  // namespace nimbrel
