// CMainWindow: the window of the editor (dialog 107) over the editor object CMainDialog. It is
// built each time the editor opens and shows what the editor holds: the four lists, the page
// of the chosen item type over the page area, the preview, the transport's picture buttons,
// toggles and switch, the Frame and Time fields. Every user action goes to the editor's own
// handler, after which the window shows the editor's state again. The frame timer is a window
// timer of this window. Closing it with the window manager acts as "Close".
//
// Page windows: every item type's window (editor/page_windows.h) lies over the page area,
// inside a child dialog that takes the page area's place, so the page's controls follow it in
// the tab order. The shown page is refreshed whenever what it shows may have changed behind
// it: another type or active instance, Create, Remove, renamed instances, a recording begun or
// ended, and after "Project..." and "View...".
//
// With an editor history attached the window also keeps every completed change for undo and
// redo (Ctrl+Z; Ctrl+Y or Ctrl+Shift+Z; the Undo and Redo buttons), shows the project's file and
// unsaved mark in its title, and asks before closing over unsaved changes. Ctrl+S saves the
// project and Ctrl+O loads one, as the project options' buttons do.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/bake_window.h"
#include "shell/editor_windows.h"
#include "shell/transport.h"
#include "platform/gfx/image.h"
#include "editor/page_window.h"
#include "editor/viewing_preferences_dialog.h"
#include "platform/ui/dialog.h"
#include "preview/preview_control.h"

namespace nimbrel {

class CEditorHistory;
class CMainDialog;
class CItemPage;
class CButton;
class CFrameSlider;
class CComboBox;
class CListModel;
class CToggleButton;

class CMainWindow : public CDialog, public FrameTimer {
public:
    static constexpr int kIdUndo = 1195;
    static constexpr int kIdRedo = 1196;
    static constexpr int kIdBake = 1199;

    // The history is not owned and must outlive the window; without one there is no undo and
    // closing asks nothing.
    explicit CMainWindow(CMainDialog& editor, CWnd* owner = nullptr, CEditorHistory* history = nullptr);
    ~CMainWindow() override;

    CMainDialog& Editor() { return editor_; }
    CPreviewWindow& PreviewWindow() { return preview_; }
    // The window over the page area for a type (none before the window opens).
    CPageWindow* PageWindow(const std::string& typeName) const;
    // Shows the editor's state in every control.
    void SyncFromModel();
    // The corner text of the preview: live particles of every group and the frame.
    std::string PreviewOverlay() const;
    // The information box (dialog 129), modal. Its "Help..." opens the help file
    // (HelpFileToOpen) with the desktop's viewer, or with `opener` when one is set.
    void ShowAbout();
    void SetHelpOpener(HelpOpener opener) { helpOpener_ = std::move(opener); }
    // "Project..." and "View...": their dialogs, modal, then the window shows the editor again.
    void RunProjectOptions();
    void RunViewingPreferences();
    // "Bake...": the whole bake into the output folder with its progress window, then the
    // outcome in the Messages dialog (shell/bake_window.h).
    void Bake();
    // The work of each tick of the bake's progress window, in seconds (0: a frame a tick).
    void SetBakeSlice(double seconds) { bakeSlice_ = seconds; }
    // Ctrl+S: saves to the project's file (asking for a name when it has none); Ctrl+O: loads
    // a project chosen in the file dialog (after the question about unsaved changes).
    bool SaveProject();
    bool LoadProject();

    // FrameTimer: the play timer as a timer of this window.
    bool Start(unsigned id, unsigned periodMs, Handler& handler) override;
    void Stop(unsigned id) override;
    bool Running(unsigned id) const override;
    unsigned Period(unsigned id) const override;

    // Where the window opens (top-left, screen pixels) instead of the screen's centre, and
    // who is told where it was when it closes (the editor remembers its place).
    void SetInitialPosition(Point topLeft) { initialPosition_ = topLeft; }
    // The same with the size it had (an empty rectangle gives only the place); never smaller
    // than the dialog's own size.
    void SetInitialPosition(const Rect& place);
    void SetPlacementHandler(std::function<void(const Rect&)> handler) { placementHandler_ = std::move(handler); }

    // Undo and redo as the buttons do; false when there was no step.
    bool Undo();
    bool Redo();
    // After each handled input event: keeps a completed change (none while a drag holds the
    // mouse) and shows the title and the buttons' state.
    void AfterEvent();

    bool PreTranslateKey(Msg msg, int key) override;
    // The window can be made larger: the preview (with the timeline under it) takes the extra
    // room, the transport and the buttons move with its bottom and right edges, and the pages
    // keep their size.
    bool IsResizable() const override { return true; }
    void OnSize() override;
    // Enter in the Frame field goes to the frame typed; elsewhere it moves to the next control.
    void OnEnterKey() override;
    void OnEscapeKey() override {}

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnTimer(unsigned id) override;
    void OnClose() override;
    void OnDestroy() override;

private:
    // What the shown page depends on beyond its own controls.
    struct PageState {
        const CItemPage* page = nullptr;
        const void* active = nullptr;
        std::vector<std::string> names;
        bool recording = false;
        bool operator==(const PageState&) const = default;
    };

    void CreatePages(const Rect& pageArea);
    PageState CurrentPageState() const;
    void Finish(int result);
    void SyncCombo(int id, const CListModel& model);
    // "Close" and the window manager's close: the question about unsaved changes first.
    void RequestClose();
    void ShowHistoryState();
    // The value typed into the focused field reaches its item (as leaving the field does).
    void CommitFocusedField();

    CMainDialog& editor_;
    CPreviewWindow preview_;
    std::unique_ptr<CButton> reset_, pause_, play_, switch_;
    std::unique_ptr<CToggleButton> record_, step_;
    std::unique_ptr<CButton> stepBack_;
    std::unique_ptr<CFrameSlider> slider_;
    // The Frame field holds a frame being typed: the transport's frame waits.
    bool frameTyped_ = false;
    // The furthest frame reached, the timeline's end without a stop frame.
    int32_t furthest_ = 0;
    std::vector<CImage> pictures_;
    std::unique_ptr<CDialog> pageArea_;
    std::map<std::string, std::unique_ptr<CPageWindow>> pages_;
    PageState shownPage_;
    bool refreshPage_ = true;
    // One dialog for every "View..." of this window: its spacing box keeps the unit typed.
    CViewingPreferencesDialog viewDialog_;
    Prompts* contextPrompts_ = nullptr;
    std::map<unsigned, std::pair<unsigned, Handler*>> timers_;
    bool syncing_ = false;
    CEditorHistory* history_;
    std::optional<Point> initialPosition_;
    std::optional<Size> initialSize_;
    // Every control's place in the dialog's own size, and how it follows a larger window.
    struct Placed {
        CWnd* wnd;
        Rect base;
        bool growX, growY, moveX, moveY;
    };
    void RecordLayout();
    std::vector<Placed> layout_;
    Size baseSize_;
    std::function<void(const Rect&)> placementHandler_;
    HelpOpener helpOpener_;
    double bakeSlice_ = CBakeProgressWindow::kSliceSeconds;
};

}  // namespace nimbrel
