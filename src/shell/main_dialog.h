// CMainDialog: the editor. It owns the whole project (the simulation world, the preview, the
// viewing preferences, the project options, the transport and the item type table with the
// eight pages) and does everything the editor does without a window: the lists and their
// handlers, Create and Remove, the page notifications, the transport buttons, project save,
// load and clear, "Create Object Now" for every group and the scene file. Its window, when
// there is one, binds to this object and only shows what it holds.
//
// Every handler runs as an event. It changes the project (the current page, the pages' active
// instances and manipulators, the chosen view source) and marks what that changes in view; the
// sync at the end of the event derives the lists and their selections, applies the view
// source, binds the current page, sets the drag target and refreshes or redraws the preview,
// each once and in one order. Notifications posted during an event are delivered after that
// sync, and synced in turn. Two handlers also sync part-way, where the order of their steps
// shows: the set-up binds the page and draws before the simulation resets, and a replaced
// project is in view before the reset and before the load says what it could not use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/report.h"
#include "shell/list_model.h"
#include "shell/transport.h"
#include "platform/ui/prompts.h"
#include "preview/preview_control.h"
#include "project/item_type_table.h"
#include "project/notifications.h"
#include "project/project_file.h"
#include "project/project_options.h"
#include "project/viewing_preferences.h"
#include "simulation/simulation_world.h"

namespace nimbrel {

class CManipulator;
class CViewSpec;
class Directories;

// One line of what the editor's output operations reported, with whether it tells of a
// failure, as its kind says (IsFailure).
struct OutputNote : ReportLine {
    bool failure = false;
};

class CMainDialog : public CNotificationSink, public CTransport::Hooks, public ProjectFileHooks {
public:
    static constexpr int kTemplate = 107;
    // Controls of dialog 107.
    static constexpr int kIdItemType = 1006;
    static constexpr int kIdCreate = 1010;
    static constexpr int kIdActiveInstance = 1008;
    static constexpr int kIdRemove = 1011;
    static constexpr int kIdPageArea = 1032;
    static constexpr int kIdCameraSource = 1007;
    static constexpr int kIdMouseTarget = 1009;
    static constexpr int kIdPreview = 1031;
    static constexpr int kIdReset = 1001;
    static constexpr int kIdRecord = 1022;
    static constexpr int kIdPause = 1002;
    static constexpr int kIdPlay = 1003;
    static constexpr int kIdStep = 1021;
    static constexpr int kIdPreviewSwitch = 1204;
    static constexpr int kIdFrame = 1005;
    static constexpr int kIdTime = 1004;
    static constexpr int kIdProject = 1013;
    static constexpr int kIdView = 1020;
    static constexpr int kIdAbout = 1023;
    static constexpr int kIdClose = 1151;
    static constexpr int kIdStepBack = 1197;
    static constexpr int kIdTimeline = 1198;

    // The per-user setting of the memory the timeline's snapshots may take, in MiB.
    static constexpr const char* kSnapshotMemorySetting = "SnapshotMemoryMiB";

    static constexpr const char* kParticleGroupType = "Particle Group";

    // `directories` (and the settings store behind it) is not owned and must outlive the
    // editor. Without prompts every question is declined and every message dropped.
    explicit CMainDialog(Directories& directories, Prompts* prompts = nullptr, void* parentWindow = nullptr);
    ~CMainDialog() override;
    CMainDialog(const CMainDialog&) = delete;
    CMainDialog& operator=(const CMainDialog&) = delete;

    // ---- members ----
    CSimulationWorld& World() { return world_; }
    CPreviewControl& Preview() { return preview_; }
    CViewingPreferences& ViewingPreferences() { return viewing_; }
    CProjectOptions& ProjectOptions() { return options_; }
    CTransport& Transport() { return transport_; }
    const CTransport& Transport() const { return transport_; }
    CItemTypeTable& TypeTable() { return table_; }
    Directories& Dirs() { return directories_; }
    CItemPage* CurrentPage() const { return table_.CurrentType(); }
    CItemPage* ParticleGroupPage() const { return table_.FindType(kParticleGroupType); }
    CViewSpec* ViewSource() const { return viewSource_; }
    void* ParentWindow() const { return parentWindow_; }
    void SetParentWindow(void* window) { parentWindow_ = window; }
    Prompts& GetPrompts() const { return *prompts_; }
    void SetPrompts(Prompts* prompts) { prompts_ = prompts ? prompts : &silent_; }

    // The frame timer's source: the built-in manual clock unless a window gives its own.
    CManualTimerClock& ManualClock() { return clock_; }
    void SetFrameTimer(FrameTimer* timer) { transport_.SetTimer(timer ? timer : &clock_); }

    // The scene's frame rate (at each activation); also the program-wide rate of the
    // positioned actors. Refused unless a finite number above 0.
    bool SetFramesPerSecond(double fps);

    // ---- opening ----
    // What the dialog does each time its window is created, as far as it needs no window:
    // the item type list, the default project on the very first set-up, the view source
    // list, the first entries chosen on the first set-up, the current page's lists, a reset
    // of the simulation, the view options handed to the preview, the content directory read
    // again. Attach the preview first to have it drawn.
    void SetUp();
    bool WasSetUp() const { return setUpOnce_; }
    // Close: stops playback, resets the simulation; returns the OK result of the modal run.
    int Close();

    // ---- lists ----
    const CListModelOf<CItemPage>& ItemTypeList() const { return itemTypes_; }
    const CListModelOf<CProjectItem>& InstanceList() const { return instances_; }
    const CListModelOf<CViewSpec>& ViewSourceList() const { return viewSources_; }
    const CListModelOf<CManipulator>& ManipulatorList() const { return manipulators_; }
    // Remove is enabled while "Active Instance" lists an instance.
    bool RemoveEnabled() const { return instances_.Count() > 0 && !instances_.ShowsNone(); }

    // Rebuilds the draw list and redraws ("refresh the preview").
    void RefreshPreview();
    // Redraws without rebuilding; within an event, once at its end.
    void RedrawPreview() override;

    // ---- the user's choices ----
    // Each is what choosing the entry does; false for an index or text not in the list.
    bool SelectItemType(int index);
    bool SelectItemType(std::string_view typeName);
    bool SelectActiveInstance(int index);
    bool SelectActiveInstance(std::string_view name);
    // -1 chooses no view source: the preview shows the shared default view.
    bool SelectCameraSource(int index);
    bool SelectCameraSource(std::string_view name);
    bool SelectMouseTarget(int index);
    bool SelectMouseTarget(std::string_view name);
    // "Create": an instance of the current page's type; returns it, or none when refused.
    CProjectItem* Create();
    // "Remove": the instance selected in "Active Instance".
    void Remove();
    // "View...": the grid values go to the viewing preferences, `runDialog` edits them; when
    // it returns true (OK) they come back into the world, the pages and the preview.
    bool View(const std::function<bool(CViewingPreferences&)>& runDialog);
    // "Project...": stops playback; the project options window opens after it.
    void OpenProjectOptions() { transport_.StopPlayback(); }

    // ---- transport ----
    void ClickReset() { Event e(*this); transport_.ClickReset(); }
    void ClickRecord() { Event e(*this); transport_.ClickRecord(); }
    void ClickPause() { Event e(*this); transport_.ClickPause(); }
    void ClickPlay() { Event e(*this); transport_.ClickPlay(); }
    void ClickStep() { Event e(*this); transport_.ClickStep(); }
    void SetPreviewSwitch(bool on) { Event e(*this); transport_.SetPreviewOn(on); }
    // The timeline: a frame typed or chosen on the slider, and the step back button (or the
    // Left key). Refused while recording.
    bool GoToFrame(int32_t frame) { Event e(*this); return transport_.GoToFrame(frame); }
    // Whether frames simulated keep snapshots for going back (within the memory bound of the
    // per-user setting, else 512 MiB). Off until the editor's window turns it on: the
    // command-line tools play straight through.
    void KeepSnapshots(bool on);
    bool ClickStepBack() { Event e(*this); return transport_.StepBack(); }
    // A change of the project that the pages did not announce (the window's history saw the
    // project's text change): the snapshots after the current frame no longer hold.
    void ProjectChanged() { transport_.DropSnapshotsAfterCurrentFrame(); }
    // Plays until playback stops, ticking the manual clock as fast as the frames go.
    // `progress` is called after each tick. Refused (false) when the frame timer is not the
    // manual clock, or when no stop frame above the current frame would end the run.
    bool PlayToStop(const std::function<void()>& progress = {});
    // One tick of the manual clock while playing (a frame on); false when it could not tick.
    bool TickPlayback()
    {
        Event e(*this);
        return clock_.TickNext();
    }
    // Resets, then steps frame by frame to `frame`. False (the simulation stays where it
    // stopped) when the frame lies before the start frame or beyond a stop frame.
    bool SimulateToFrame(int32_t frame);

    // A window timer's tick (the frame timer has id 1045; others are not handled).
    bool OnTimer(unsigned id);

    // CTransport::Hooks: the recording hooks of the particle group page.
    bool BeginRecording() override;
    void RecordFrame() override;
    void EndRecording() override;

    // ---- notifications from the pages ----
    void SendNotification(int message, void* param) override;
    void PostNotification(int message, void* param) override;

    // ---- project ----
    SaveResult SaveProject(const std::string& fileName);
    // What the load could not use, or why it refused the file, is added to `diagnostics`.
    LoadResult LoadProject(const std::string& fileName, std::vector<LoadDiagnostic>* diagnostics = nullptr);
    // "Clear Project": asks; on OK clears and builds the default project.
    bool ClearProject();
    // The project file operations on this editor's project.
    CProjectFile ProjectFile();
    // ProjectFileHooks.
    void BeforeClear() override;
    void AfterReplace() override;

    // ---- output ----
    // "Create Object Now" for every particle group, in list order, into `directory` (by
    // default the project's output directory, where the scene looks for the objects).
    // Returns 0, or kWriteFailed when any group failed; the others are written all the same.
    int CreateObjectsForAllGroups();
    int CreateObjectsForAllGroups(std::string_view directory);
    // The scene file of every particle group at `path`; the path becomes the
    // "ScenesDirectory" setting. Failures are shown through the prompts.
    int CreateScene(const std::string& path);
    // "Create Scene for Particle Groups...": the file dialog, then CreateScene. Returns 0 when
    // cancelled.
    int CreateSceneWithDialog();
    // The names of the particle groups, in the order of ParticleGroupList.
    std::vector<std::string> ParticleGroupNames() const;

    // What the output operations reported, in order, since the last ClearOutput.
    const std::vector<OutputNote>& Output() const { return output_; }
    size_t OutputFailures() const;
    void ClearOutput() { output_.clear(); }
    // The lines the last "Create Object Now" produced (the Messages dialog's list).
    const ReportList& LastMessages() const { return lastMessages_; }

private:
    // One entry point's run: when the outermost one ends, the sync brings into view what its
    // handlers marked, then the posted notifications are delivered and synced.
    class Event {
    public:
        explicit Event(CMainDialog& d) : d_(d) { ++d_.eventDepth_; }
        ~Event()
        {
            if (--d_.eventDepth_ == 0) d_.EndEvent();
        }
        Event(const Event&) = delete;
        Event& operator=(const Event&) = delete;

    private:
        CMainDialog& d_;
    };

    // What a handler changed that the sync must bring into view.
    enum Dirty : unsigned {
        kTypeList = 1u << 0,         // "Item Type": the table's pages, the current one selected
        kViewSourceList = 1u << 1,   // "Camera Source": the camera sources, the chosen one kept
        kInstanceList = 1u << 2,     // "Active Instance": the current page's instances
        kManipulatorList = 1u << 3,  // "Mouse Input Target": the current page's manipulators
        kViewSource = 1u << 4,       // the chosen view source becomes the preview's view
        kBindActive = 1u << 5,       // the current page binds its active instance again
        kDragTarget = 1u << 6,       // the current page receives the preview's drags
        kRebuildPreview = 1u << 7,   // the draw list rebuilt, then redrawn
        kRedrawPreview = 1u << 8,
        // What choosing an item type changes.
        kTypeChanged = kTypeList | kInstanceList | kManipulatorList | kBindActive | kDragTarget | kRebuildPreview,
    };
    void Mark(unsigned what) { dirty_ |= what; }
    // Derives what is marked from the project, in the order the steps depend on each other.
    void Sync();
    void EndEvent();
    void DeliverPosted();

    // The Item Type entry at `index` becomes the current type; false when there is none.
    bool ChooseType(int index);
    // The first item type chosen, the active instance applied at the world's time, the time
    // shown, and everything in view derived anew.
    void RefreshAll();
    // The chosen view source becomes the renderer's view and the manipulators' view.
    void ApplyViewSource();
    void HandleNotification(int message, void* param);
    void AddOutput(const ReportList& lines, size_t from = 0);

    Directories& directories_;
    SilentPrompts silent_;
    Prompts* prompts_;
    void* parentWindow_;

    // In construction order; the type table goes first at destruction, while the world its
    // pages' instances unregister from still exists.
    CSimulationWorld world_;
    CPreviewControl preview_;
    CViewingPreferences viewing_;
    CProjectOptions options_;
    CManualTimerClock clock_;
    CTransport transport_;
    CListModelOf<CItemPage> itemTypes_{false};
    CListModelOf<CProjectItem> instances_{true};
    CListModelOf<CViewSpec> viewSources_{true};
    CListModelOf<CManipulator> manipulators_{false};
    CItemTypeTable table_;
    // The view source chosen in "Camera Source" (none: the shared default view).
    CViewSpec* viewSource_ = nullptr;

    bool setUpOnce_ = false;
    bool closing_ = false;
    int eventDepth_ = 0;
    unsigned dirty_ = 0;
    std::vector<std::pair<int, void*>> posted_;
    std::vector<OutputNote> output_;
    ReportList lastMessages_;
};

}  // namespace nimbrel
