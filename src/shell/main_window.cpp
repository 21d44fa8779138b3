// The editor's window: set-up, the binding of every control to the editor, page windows, the
// frame timer and the information box.
#include "shell/main_window.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

#include "controls/frame_slider.h"
#include "controls/toggle_button.h"
#include "editor/page_windows.h"
#include "editor/particle_group_item.h"
#include "particles/particle_set.h"
#include "shell/bake_window.h"
#include "shell/editor_history.h"
#include "shell/editor_windows.h"
#include "shell/main_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/desktop_viewer.h"
#include "platform/ui/list_box.h"
#include "platform/ui/ui_context.h"
#include "project/directories.h"
#include "project/program_lists.h"
#include "resources/about_box.h"
#include "resources/main_dialog.h"
#include "resources/pictures.h"
#include "resources/strings.h"

namespace nimbrel {

namespace {

// The page area's stand-in: a child dialog over control 1032 that holds the page windows, so
// that their controls come after the page area in the tab order.
constexpr DialogTemplate kPageAreaTemplate{0, nullptr, 220, 190, 0, {}};

// A picture in a static control's place.
class CPictureWnd : public CWnd {
public:
    explicit CPictureWnd(CImage picture) : picture_(std::move(picture)) {}
    bool IsHitTestable() const override { return false; }
    void OnPaint(CDeviceContext& dc) override
    {
        const Rect r = GetClientRect();
        dc.BitBlt((r.Width() - picture_.Width()) / 2, (r.Height() - picture_.Height()) / 2, picture_.Width(),
                  picture_.Height(), picture_, 0, 0);
    }

private:
    CImage picture_;
};

class CAboutBox : public CDialog {
public:
    CAboutBox(CWnd* owner, CMainDialog& editor, const HelpOpener& opener)
        : CDialog(resources::kAboutBox, owner), editor_(editor), opener_(opener),
          first_(resources::MakePicture(resources::Picture::kAboutFountain, owner ? owner->DialogScale() : 1)),
          second_(resources::MakePicture(resources::Picture::kAboutEmblem, owner ? owner->DialogScale() : 1))
    {
    }

protected:
    bool OnInitDialog() override
    {
        first_.SubclassDlgItem(resources::kAboutPicture1, *this);
        second_.SubclassDlgItem(resources::kAboutPicture2, *this);
        if (auto* list = Item<CListBox>(resources::kAboutLines)) {
            list->InsertString(-1, resources::kProductTitle);
            for (const char* line : resources::kAboutLinesBeforeDate) list->InsertString(-1, line);
            list->InsertString(-1, std::string(resources::kBuildDatePrefix) + __DATE__);
            for (const char* line : resources::kAboutLinesAfterDate) list->InsertString(-1, line);
            int widest = 0;
            for (int i = 0; i < list->GetCount(); ++i) widest = std::max(widest, TextWidth(list->GetText(i)) + 8);
            list->SetHorizontalExtent(widest);
        }
        return true;
    }
    bool OnCommand(int id, int code) override
    {
        if (id == resources::kAboutHelp && code == kNotifyClicked) {
            const std::string help = HelpFileToOpen(editor_.Dirs().UpdateHelpFile());
            std::string error;
            if (help.empty())
                MessageBox("No help file was found: the user guide (user_guide.html) is not installed.",
                           resources::kProductTitle, MessageButtons::kOk);
            else if (!(opener_ ? opener_(help, error) : OpenWithDesktopViewer(help, error)))
                MessageBox("The help file " + help + " cannot be shown: " + error + ".", resources::kProductTitle,
                           MessageButtons::kOk);
            return true;
        }
        return CDialog::OnCommand(id, code);
    }

private:
    CMainDialog& editor_;
    const HelpOpener& opener_;
    CPictureWnd first_;
    CPictureWnd second_;
};

}  // namespace

CMainWindow::CMainWindow(CMainDialog& editor, CWnd* owner, CEditorHistory* history)
    : CDialog(resources::kMainDialog, owner), editor_(editor), preview_(editor.Preview()),
      viewDialog_(editor.ViewingPreferences()), history_(history)
{
}

CMainWindow::~CMainWindow() { DestroyWindow(); }

CPageWindow* CMainWindow::PageWindow(const std::string& typeName) const
{
    const auto it = pages_.find(typeName);
    return it == pages_.end() ? nullptr : it->second.get();
}

bool CMainWindow::OnInitDialog()
{
    using resources::Picture;
    SetWindowText(resources::kProductTitle);
    if (initialPosition_) {
        const Rect r = GetWindowRect();
        MoveWindow(r.Offset(initialPosition_->x - r.left, initialPosition_->y - r.top));
    }
    // The preview's own texts (the grid's labels) in the window's font, so they grow with
    // the scale like every other text.
    if (CUiContext* ctx = GetContext()) editor_.Preview().Renderer().OffscreenContext().SetFont(ctx->PaintFont());
    // 1. The picture buttons, the toggles and the switch.
    const int scale = DialogScale();
    pictures_.clear();
    pictures_.reserve(8);
    for (Picture p : {Picture::kReset, Picture::kRecord, Picture::kPause, Picture::kPlay, Picture::kStep,
                      Picture::kPreviewOff, Picture::kPreviewOn, Picture::kStepBack})
        pictures_.push_back(resources::MakePicture(p, scale));
    const auto push = [this](std::unique_ptr<CButton>& b, int id, const CImage* picture) {
        b = std::make_unique<CButton>(ButtonKind::kPush);
        b->SubclassDlgItem(id, *this);
        b->SetPictures(picture);
    };
    const auto toggle = [this](std::unique_ptr<CToggleButton>& b, int id, const CImage* picture) {
        b = std::make_unique<CToggleButton>();
        b->SubclassDlgItem(id, *this);
        b->SetPictures(picture);
    };
    push(reset_, CMainDialog::kIdReset, &pictures_[0]);
    toggle(record_, CMainDialog::kIdRecord, &pictures_[1]);
    push(pause_, CMainDialog::kIdPause, &pictures_[2]);
    push(play_, CMainDialog::kIdPlay, &pictures_[3]);
    toggle(step_, CMainDialog::kIdStep, &pictures_[4]);
    push(stepBack_, CMainDialog::kIdStepBack, &pictures_[7]);
    slider_ = std::make_unique<CFrameSlider>();
    slider_->SubclassDlgItem(CMainDialog::kIdTimeline, *this);
    switch_ = std::make_unique<CButton>(ButtonKind::kCheckBox);
    switch_->SubclassDlgItem(CMainDialog::kIdPreviewSwitch, *this);
    switch_->SetPictures(&pictures_[5], &pictures_[6]);

    // 2., 3. The page area inside its border, and the preview.
    Rect pageArea;
    if (CWnd* area = GetDlgItem(CMainDialog::kIdPageArea)) {
        const Size border = GetContext()->BorderSize();
        pageArea = area->GetWindowRect().Deflate(border.cx, border.cy);
    }
    preview_.Attach(CMainDialog::kIdPreview, *this);
    preview_.SetOverlay([this] { return PreviewOverlay(); });
    preview_.SetAfterChange([this] { SyncFromModel(); });

    // 4. The page windows; then what the editor does at every opening (steps 5 to 12). The
    // window's controls ask the user through the editor's prompts, as the editor does.
    if (CUiContext* ctx = GetContext()) {
        contextPrompts_ = &ctx->GetPrompts();
        ctx->SetPrompts(&editor_.GetPrompts());
    }
    editor_.SetFrameTimer(this);
    editor_.KeepSnapshots(true);
    CreatePages(pageArea);
    editor_.SetUp();
    refreshPage_ = true;

    // 13. Tool tips and the caption (the content directory was read by the editor).
    AddToolTip(CMainDialog::kIdCreate, "Create an instance of current item type.");
    AddToolTip(CMainDialog::kIdRemove, "Remove active instance.");
    AddToolTip(CMainDialog::kIdReset, "Time Reset");
    AddToolTip(CMainDialog::kIdRecord, "Record Mode");
    AddToolTip(CMainDialog::kIdPause, "Stop");
    AddToolTip(CMainDialog::kIdPlay, "Play");
    AddToolTip(CMainDialog::kIdStep, "Frame Advance");
    AddToolTip(CMainDialog::kIdStepBack, "Frame Back");
    AddToolTip(CMainDialog::kIdTimeline, "Go to a frame");
    AddToolTip(CMainDialog::kIdPreviewSwitch, "Preview on/off switch");
    AddToolTip(kIdBake, "Record every group from the start to the stop frame and write the objects and the scene");
    AddToolTip(kIdUndo, "Undo the last change (Ctrl+Z)");
    AddToolTip(kIdRedo, "Redo the change undone last (Ctrl+Y)");
    ActivateToolTips(true);
    if (GetContext()) GetContext()->SetAfterEventHandler([this] { AfterEvent(); });
    RecordLayout();
    if (initialSize_) {
        const Rect r = GetWindowRect();
        MoveWindow({r.left, r.top, r.left + initialSize_->cx, r.top + initialSize_->cy});
    }
    SyncFromModel();
    ShowHistoryState();
    return true;
}

void CMainWindow::OnEnterKey()
{
    // Enter in the Frame field goes to the frame typed there.
    CWnd* frame = GetDlgItem(CMainDialog::kIdFrame);
    if (frame && GetContext() && GetContext()->GetFocus() == frame) {
        char* end = nullptr;
        const std::string text = frame->GetWindowText();
        const long long typed = std::strtoll(text.c_str(), &end, 10);
        const bool number = !text.empty() && end && (*end == '\0' || *end == ' ');
        frameTyped_ = false;
        if (number && typed >= INT32_MIN && typed <= INT32_MAX) editor_.GoToFrame(static_cast<int32_t>(typed));
        // Also after a refusal or a frame held at an end: the field shows where time is.
        SetDlgItemText(CMainDialog::kIdFrame, editor_.Transport().FrameText());
        SyncFromModel();
        return;
    }
    NextDlgCtrl();
}

void CMainWindow::SetInitialPosition(const Rect& place)
{
    initialPosition_ = place.TopLeft();
    if (place.Width() > 0 && place.Height() > 0) initialSize_ = Size{place.Width(), place.Height()};
    else initialSize_.reset();
}

void CMainWindow::RecordLayout()
{
    layout_.clear();
    const Rect whole = GetWindowRect();
    baseSize_ = {whole.Width(), whole.Height()};
    CWnd* preview = GetDlgItem(CMainDialog::kIdPreview);
    CWnd* frameLabelRight = GetDlgItem(CMainDialog::kIdFrame);
    if (!preview || !frameLabelRight) return;
    const Rect view = preview->GetWindowRect();
    // The right column begins at the preview's group; the Frame and Time fields and the
    // buttons at the bottom right keep to the right edge.
    const int column = DluToPixelsX(232, DialogScale());
    const int rightBlock = DluToPixelsX(356, DialogScale());
    const int bottomRow = DluToPixelsY(216, DialogScale());
    for (CWnd* child : GetChildren()) {
        const Rect b = child->GetWindowRect();
        Placed p{child, b, false, false, false, false};
        if (child == preview) {
            p.growX = p.growY = true;
        } else if (b.left < column) {
            // The item selection's group box grows down; the pages keep their size.
            const auto* box = dynamic_cast<const CButton*>(child);
            p.growY = box && box->Kind() == ButtonKind::kGroupBox;
        } else if (b.top < view.top && b.bottom > view.bottom) {
            p.growX = p.growY = true;  // the preview's group box
        } else if (b.bottom <= view.top) {
            p.growX = child->GetDlgCtrlID() == CMainDialog::kIdCameraSource || child->GetDlgCtrlID() == CMainDialog::kIdMouseTarget;
        } else {
            p.moveY = true;
            p.moveX = b.left >= rightBlock || b.top > bottomRow;
            p.growX = child->GetDlgCtrlID() == CMainDialog::kIdTimeline;  // as wide as the preview
        }
        layout_.push_back(p);
    }
}

void CMainWindow::OnSize()
{
    if (layout_.empty()) return;
    const Rect whole = GetWindowRect();
    const int dx = std::max(0, whole.Width() - baseSize_.cx);
    const int dy = std::max(0, whole.Height() - baseSize_.cy);
    for (const Placed& p : layout_) {
        Rect r = p.base;
        if (p.moveX) r = r.Offset(dx, 0);
        if (p.moveY) r = r.Offset(0, dy);
        if (p.growX) r.right += dx;
        if (p.growY) r.bottom += dy;
        if (r != p.wnd->GetWindowRect()) p.wnd->MoveWindow(r);
    }
    // The preview draws at its new size at once.
    const Rect view = preview_.GetClientRect();
    const Size screen = GetContext() ? GetContext()->ScreenSize() : Size{1280, 1024};
    if (view.Width() != editor_.Preview().AreaWidth() + 2 || view.Height() != editor_.Preview().AreaHeight() + 2) {
        editor_.Preview().Attach(view.Width(), view.Height(), screen.cx, screen.cy);
        editor_.RefreshPreview();
    }
    Invalidate();
}

void CMainWindow::CreatePages(const Rect& pageArea)
{
    pageArea_ = std::make_unique<CDialog>(kPageAreaTemplate);
    if (!pageArea_->SubclassDlgItem(CMainDialog::kIdPageArea, *this)) return;
    pageArea_->MoveWindow(pageArea);
    pageArea_->ShowWindow(true);
    const Rect inside = pageArea_->GetClientRect();
    const PageWindowServices services = PageWindowServicesFor(editor_);
    for (auto& entry : editor_.TypeTable().Pages()) {
        if (!entry.object) continue;
        std::unique_ptr<CPageWindow> window = CreatePageWindow(*entry.object, *pageArea_, inside, services);
        if (!window) continue;
        window->ShowWindow(false);
        window->SetChangedHandler([this] { SyncFromModel(); });
        pages_[entry.name] = std::move(window);
    }
}

void CMainWindow::OnDestroy()
{
    // The play timer dies with the window; the editor goes back to its own clock and keeps
    // no more snapshots.
    editor_.SetFrameTimer(nullptr);
    editor_.KeepSnapshots(false);
    editor_.Transport().ClearSnapshots();
    if (GetContext()) GetContext()->SetAfterEventHandler(nullptr);
    if (placementHandler_) placementHandler_(GetWindowRect());
    timers_.clear();
    for (auto& [name, page] : pages_) {
        page->SetChangedHandler(nullptr);
        page->DestroyWindow();
    }
    pages_.clear();
    // Out of the window's children before the window goes; the next opening makes a new one.
    if (pageArea_) pageArea_->DestroyWindow();
    if (GetContext() && contextPrompts_) GetContext()->SetPrompts(contextPrompts_);
    contextPrompts_ = nullptr;
}

void CMainWindow::Finish(int result) { EndDialog(result); }

void CMainWindow::OnClose() { RequestClose(); }

void CMainWindow::RequestClose()
{
    // The simulation must not run on behind the question; Cancel leaves it at this frame.
    editor_.Transport().StopPlayback();
    if (history_ && !history_->ConfirmDiscard()) {
        ShowHistoryState();
        return;
    }
    Finish(editor_.Close());
}

bool CMainWindow::Undo()
{
    if (!history_ || !history_->Undo()) return false;
    SyncFromModel();
    ShowHistoryState();
    return true;
}

bool CMainWindow::Redo()
{
    if (!history_ || !history_->Redo()) return false;
    SyncFromModel();
    ShowHistoryState();
    return true;
}

void CMainWindow::AfterEvent()
{
    if (!history_ || !IsWindow()) return;
    // A drag goes on while something holds the mouse: its end is the change.
    if (GetContext() && GetContext()->GetCapture()) return;
    // A change of the project: the timeline's later snapshots no longer hold.
    if (history_->Checkpoint()) editor_.ProjectChanged();
    ShowHistoryState();
}

void CMainWindow::ShowHistoryState()
{
    const std::string title = history_ ? history_->Title() : std::string(resources::kProductTitle);
    if (GetWindowText() != title) SetWindowText(title);
    if (CWnd* undo = GetDlgItem(kIdUndo)) undo->EnableWindow(history_ && history_->CanUndo());
    if (CWnd* redo = GetDlgItem(kIdRedo)) redo->EnableWindow(history_ && history_->CanRedo());
}

bool CMainWindow::PreTranslateKey(Msg msg, int key)
{
    if (msg != kMsgKeyDown || !GetContext()) return false;
    const unsigned mods = GetContext()->Modifiers();
    // Left and Right step through time while the preview has the focus.
    if ((key == kKeyLeft || key == kKeyRight) && mods == 0 && GetContext()->GetFocus() == &preview_) {
        if (key == kKeyLeft) editor_.ClickStepBack();
        else editor_.ClickStep();
        SyncFromModel();
        return true;
    }
    if ((mods & kModControl) == 0 || (mods & kModAlt) != 0) return false;
    if ((key == 'S' || key == 'O') && (mods & kModShift) == 0) {
        if (key == 'S') SaveProject();
        else LoadProject();
        return true;
    }
    if (!history_) return false;
    if (key == 'Z' && (mods & kModShift) == 0) return Undo() || true;
    if (key == 'Y' || (key == 'Z' && (mods & kModShift) != 0)) return Redo() || true;
    return false;
}

void CMainWindow::SyncCombo(int id, const CListModel& model)
{
    auto* combo = Item<CComboBox>(id);
    if (!combo) return;
    const auto& entries = model.Entries();
    bool same = combo->GetCount() == static_cast<int>(entries.size());
    for (int i = 0; same && i < combo->GetCount(); ++i) same = combo->GetLBText(i) == entries[static_cast<size_t>(i)].text;
    if (!same) {
        combo->ResetContent();
        // The editor's lists are in their order already (sorted where the dialog's are).
        for (const auto& e : entries) combo->InsertString(-1, e.text);
    }
    if (combo->GetCurSel() != model.Selection()) combo->SetCurSel(model.Selection());
    combo->EnableWindow(model.Enabled());
}

void CMainWindow::SyncFromModel()
{
    if (syncing_ || !IsWindow()) return;
    syncing_ = true;
    SyncCombo(CMainDialog::kIdItemType, editor_.ItemTypeList());
    SyncCombo(CMainDialog::kIdActiveInstance, editor_.InstanceList());
    SyncCombo(CMainDialog::kIdCameraSource, editor_.ViewSourceList());
    SyncCombo(CMainDialog::kIdMouseTarget, editor_.ManipulatorList());
    if (CWnd* remove = GetDlgItem(CMainDialog::kIdRemove)) remove->EnableWindow(editor_.RemoveEnabled());
    const CTransport& transport = editor_.Transport();
    if (!frameTyped_ && GetDlgItemText(CMainDialog::kIdFrame) != transport.FrameText())
        SetDlgItemText(CMainDialog::kIdFrame, transport.FrameText());
    // The timeline: from the start to the stop frame (without one, to the furthest frame
    // reached), not while recording, which only goes forward.
    const int32_t current = transport.CurrentFrame();
    const int32_t first = transport.StartFrame();
    furthest_ = std::max(furthest_, current);
    const int32_t last = transport.StopFrame() > first ? transport.StopFrame() : std::max(furthest_, first);
    if (slider_) {
        if (slider_->First() != first || slider_->Last() != last) slider_->SetRange(first, last);
        slider_->SetPos(current);
        slider_->EnableWindow(transport.CanGoToFrame() && last > first);
    }
    if (stepBack_) stepBack_->EnableWindow(transport.CanGoToFrame() && current > first);
    if (GetDlgItemText(CMainDialog::kIdTime) != transport.TimeText()) SetDlgItemText(CMainDialog::kIdTime, transport.TimeText());
    if (record_) record_->SetState(transport.RecordPushed());
    if (step_) step_->SetState(transport.StepPushed());
    if (switch_ && switch_->GetCheck() != (transport.PreviewOn() ? 1 : 0)) switch_->SetCheck(transport.PreviewOn());
    const PageState state = CurrentPageState();
    const bool refresh = refreshPage_ || !(state == shownPage_);
    for (auto& [name, window] : pages_) {
        const bool shown = &window->Page() == state.page;
        window->ShowWindow(shown);
        if (shown && refresh) window->Refresh();
    }
    shownPage_ = state;
    refreshPage_ = false;
    // The preview's picture changes behind the window's back (frames, redraws): paint it anew.
    preview_.Invalidate();
    syncing_ = false;
}

CMainWindow::PageState CMainWindow::CurrentPageState() const
{
    PageState state;
    state.page = editor_.CurrentPage();
    state.active = state.page ? state.page->ActiveInstance() : nullptr;
    state.names = editor_.InstanceList().Texts();
    for (auto& entry : ParticleGroupList()) {
        const auto* group = dynamic_cast<const CParticleGroup*>(entry.object);
        state.recording = state.recording || (group && group->IsRecording());
    }
    return state;
}

std::string CMainWindow::PreviewOverlay() const
{
    std::uint64_t live = 0;
    for (auto& entry : ParticleGroupList()) {
        const CParticleSet* set = entry.object ? entry.object->GroupParticleSet() : nullptr;
        if (set) live += set->AliveList().count + set->DyingList().count;
    }
    return std::to_string(live) + (live == 1 ? " particle" : " particles") + ", frame " + editor_.Transport().FrameText();
}

bool CMainWindow::OnCommand(int id, int code)
{
    const auto selection = [this, id] {
        const auto* combo = Item<CComboBox>(id);
        return combo ? combo->GetCurSel() : -1;
    };
    const bool clicked = code == kNotifyClicked;
    const bool changed = code == kNotifySelChange;
    switch (id) {
    case CMainDialog::kIdItemType: if (changed) refreshPage_ = editor_.SelectItemType(selection()); break;
    case CMainDialog::kIdActiveInstance: if (changed) refreshPage_ = editor_.SelectActiveInstance(selection()); break;
    case CMainDialog::kIdCameraSource: if (changed) editor_.SelectCameraSource(selection()); break;
    case CMainDialog::kIdMouseTarget: if (changed) editor_.SelectMouseTarget(selection()); break;
    case CMainDialog::kIdCreate: if (clicked) refreshPage_ = editor_.Create() != nullptr; break;
    case CMainDialog::kIdRemove:
        if (clicked) {
            editor_.Remove();
            refreshPage_ = true;
        }
        break;
    case CMainDialog::kIdReset: if (clicked) editor_.ClickReset(); break;
    case CMainDialog::kIdRecord: if (clicked) editor_.ClickRecord(); break;
    case CMainDialog::kIdPause: if (clicked) editor_.ClickPause(); break;
    case CMainDialog::kIdPlay: if (clicked) editor_.ClickPlay(); break;
    case CMainDialog::kIdStep: if (clicked) editor_.ClickStep(); break;
    case CMainDialog::kIdStepBack: if (clicked) editor_.ClickStepBack(); break;
    case CMainDialog::kIdTimeline: if (changed && slider_) editor_.GoToFrame(slider_->Pos()); break;
    case CMainDialog::kIdFrame:
        // What is typed waits for Enter; leaving the field shows the frame again.
        if (code == kNotifyChange && !syncing_) frameTyped_ = true;
        if (code == kNotifyKillFocus) frameTyped_ = false;
        break;
    case CMainDialog::kIdPreviewSwitch: if (clicked) editor_.SetPreviewSwitch(switch_ && switch_->GetCheck()); break;
    case CMainDialog::kIdProject: if (clicked) RunProjectOptions(); break;
    case CMainDialog::kIdView: if (clicked) RunViewingPreferences(); break;
    case kIdBake: if (clicked) Bake(); break;
    case CMainDialog::kIdAbout: if (clicked) ShowAbout(); break;
    case CMainDialog::kIdClose:
        if (clicked) RequestClose();
        return true;
    case kIdUndo: if (clicked) Undo(); return true;
    case kIdRedo: if (clicked) Redo(); return true;
    default: return CDialog::OnCommand(id, code);
    }
    SyncFromModel();
    return true;
}

void CMainWindow::ShowAbout()
{
    CAboutBox box(this, editor_, helpOpener_);
    box.DoModal();
}

void CMainWindow::RunProjectOptions()
{
    // A load or a clear replaces every instance: the page shows the new ones.
    nimbrel::RunProjectOptions(editor_, *this, history_);
    refreshPage_ = true;
    furthest_ = 0;
    SyncFromModel();
}

void CMainWindow::Bake()
{
    CommitFocusedField();
    BakeInWindow(editor_, *this, history_, bakeSlice_);
    // The recording began and ended behind the page.
    refreshPage_ = true;
    SyncFromModel();
}

void CMainWindow::CommitFocusedField()
{
    // A field hands its value to the item when it loses the focus: it loses it for a moment.
    CUiContext* ctx = GetContext();
    CWnd* focus = ctx ? ctx->GetFocus() : nullptr;
    if (!focus || focus == this || focus->GetTopLevel() != this) return;
    ctx->SetFocus(this);
    if (focus->IsWindow()) ctx->SetFocus(focus);
}

bool CMainWindow::SaveProject()
{
    CommitFocusedField();
    const bool saved = history_ ? history_->Save() : editor_.ProjectFile().SaveWithDialog();
    ShowHistoryState();
    return saved;
}

bool CMainWindow::LoadProject()
{
    editor_.Transport().StopPlayback();
    const bool loaded = history_ ? history_->LoadWithDialog() : editor_.ProjectFile().LoadWithDialog();
    // A load replaces every instance: the page shows the new ones.
    refreshPage_ = true;
    furthest_ = 0;
    SyncFromModel();
    ShowHistoryState();
    return loaded;
}

void CMainWindow::RunViewingPreferences()
{
    // New grid spacing: the page was bound again with new steps.
    nimbrel::RunViewingPreferences(editor_, *this, &viewDialog_);
    refreshPage_ = true;
    SyncFromModel();
}

// ---- the frame timer ----

bool CMainWindow::Start(unsigned id, unsigned periodMs, Handler& handler)
{
    if (!IsWindow() || !SetTimer(id, periodMs)) return false;
    timers_[id] = {periodMs, &handler};
    return true;
}

void CMainWindow::Stop(unsigned id)
{
    timers_.erase(id);
    KillTimer(id);
}

bool CMainWindow::Running(unsigned id) const { return timers_.count(id) != 0; }

unsigned CMainWindow::Period(unsigned id) const
{
    return GetContext() ? GetContext()->TimerPeriod(*this, id) : 0;
}

void CMainWindow::OnTimer(unsigned id)
{
    if (timers_.count(id) == 0) return;
    editor_.OnTimer(id);
    SyncFromModel();
}

}  // namespace nimbrel
