// The editor object: handlers, the sync of what they change, notifications, transport hooks,
// project and output.
#include "shell/main_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#include "editor/particle_group_files.h"
#include "editor/particle_group_item.h"
#include "editor/standard_pages.h"
#include "files/object_writer.h"
#include "shell/recording.h"
#include "platform/ui/ui_types.h"
#include "preview/manipulators.h"
#include "preview/view_spec.h"
#include "platform/settings/settings_store.h"
#include "project/directories.h"
#include "project/program_lists.h"
#include "project/scene_export.h"
#include "simulation/positioned_actor.h"

namespace nimbrel {

// ---- CMainDialog ----

CMainDialog::CMainDialog(Directories& directories, Prompts* prompts, void* parentWindow)
    : directories_(directories),
      prompts_(prompts ? prompts : &silent_),
      parentWindow_(parentWindow),
      transport_(world_, options_, *this)
{
    transport_.SetTimer(&clock_);
    // The command-line tools play straight through: only the window keeps snapshots.
    transport_.Snapshots().SetBudget(0);
    options_.ReadOutputDirectory(directories_);
    AddStandardPages(table_, world_, viewing_.Options(), this, [this] { return directories_.ContentDirectory(); });
    // The pages see the world's grid through the view options; both start equal.
    viewing_.CopyGridTo(world_);
    if (CItemPage* camera = table_.FindType("Camera")) preview_.SetDragTarget(camera);
}

CMainDialog::~CMainDialog()
{
    // Removing the instances must not come back here as notifications, and the playback timer
    // and the manipulators' view must not outlive the editor.
    closing_ = true;
    table_.SetNotificationSink(nullptr);
    transport_.SetTimer(nullptr);
    SetPreviewView(nullptr);
    preview_.Renderer().SetCurrentView(nullptr);
    preview_.Renderer().DrawList().Clear();
    preview_.SetDragTarget(nullptr);
    table_.ClearAllInstances();
}

bool CMainDialog::SetFramesPerSecond(double fps)
{
    if (!transport_.SetFramesPerSecond(fps)) return false;
    SetHostFrameRate(fps);
    return true;
}

// ---- opening and closing ----

void CMainDialog::SetUp()
{
    Event e(*this);
    const bool first = !setUpOnce_;
    setUpOnce_ = true;
    // The Item Type list is filled before its first entry is chosen.
    itemTypes_.Fill(table_.Pages(), CurrentPage());
    ChooseType(0);
    if (first) {
        table_.BuildDefaultProject();
        // Nothing chosen yet: "Camera Source" starts at its first entry.
        viewSource_ = nullptr;
    }
    Mark(kViewSourceList | kViewSource | kTypeChanged);
    // The page is bound to its active instance and the preview drawn before the simulation
    // resets, as the set-up's steps go.
    Sync();
    transport_.ClearSnapshots();
    transport_.ResetSimulation();
    preview_.SetViewOptions(viewing_.Options());
    Mark(kRebuildPreview);
    directories_.ContentDirectory();
}

int CMainDialog::Close()
{
    Event e(*this);
    transport_.StopPlayback();
    transport_.ResetSimulation();
    return kIdOk;
}

// ---- the sync ----

void CMainDialog::EndEvent()
{
    // The sync and the posted notifications run inside the event: what they start nests. A
    // posted notification's handler binds no page (binding is what posts), so this ends.
    ++eventDepth_;
    Sync();
    while (!posted_.empty()) {
        DeliverPosted();
        Sync();
    }
    --eventDepth_;
}

void CMainDialog::DeliverPosted()
{
    // Handlers may post again; those are delivered in the same pass.
    for (size_t i = 0; i < posted_.size(); ++i) {
        const auto [message, param] = posted_[i];
        HandleNotification(message, param);
    }
    posted_.clear();
}

void CMainDialog::Sync()
{
    const unsigned dirty = std::exchange(dirty_, 0u);
    if (dirty == 0) return;
    CItemPage* page = CurrentPage();

    if (dirty & kTypeList) itemTypes_.Fill(table_.Pages(), page);

    bool applyView = (dirty & kViewSource) != 0;
    if (dirty & kViewSourceList) {
        viewSources_.Fill(CameraSourceList(), viewSource_);
        // A source no longer listed, or none chosen, gives way to the first entry; with no
        // entry at all, to none: a view that went away must not stay the renderer's view.
        if (!viewSources_.ShowsNone() && viewSources_.Selection() < 0) viewSources_.SelectObject(viewSources_.ObjectAt(0));
        if (CViewSpec* shown = viewSources_.SelectedObject(); shown != viewSource_) {
            viewSource_ = shown;
            applyView = true;
        }
    }
    if (applyView) {
        viewSources_.SelectObject(viewSource_);
        ApplyViewSource();
    }

    if (dirty & kInstanceList) {
        if (page) instances_.Fill(page->Instances(), page->ActiveInstance());
        else instances_.FillNone();
    }
    if (dirty & kManipulatorList) {
        if (page) manipulators_.Fill(page->Manipulators(), page->ActiveManipulator());
        else manipulators_.FillNone();
    }
    // Binding again shows the active instance's values with the present steps (and a camera
    // page asks to be looked through, by a posted notification).
    if ((dirty & kBindActive) && page) {
        const CProjectItem* active = page->ActiveInstance();
        page->SetActiveInstance(active ? page->InstanceNameOf(*active) : std::string());
    }
    if (dirty & kDragTarget) preview_.SetDragTarget(page);

    if (dirty & kRebuildPreview) RefreshPreview();
    else if (dirty & kRedrawPreview) preview_.Refresh();
}

void CMainDialog::ApplyViewSource()
{
    preview_.Renderer().SetCurrentView(viewSource_);
    SetPreviewView(viewSource_ ? viewSource_ : &SharedDefaultView());
}

bool CMainDialog::ChooseType(int index)
{
    if (itemTypes_.ShowsNone() || index < 0 || index >= itemTypes_.Count()) return false;
    table_.SelectType(itemTypes_.Entries()[static_cast<size_t>(index)].text);
    Mark(kTypeChanged);
    return true;
}

void CMainDialog::RefreshAll()
{
    ChooseType(0);
    if (CItemPage* page = CurrentPage())
        if (CProjectItem* active = page->ActiveInstance()) active->Apply(world_.Time());
    transport_.ShowTime();
    Mark(kTypeChanged | kViewSourceList | kViewSource);
}

void CMainDialog::RefreshPreview()
{
    // The background follows the view options also after a project load replaced them.
    preview_.SetViewOptions(viewing_.Options());
    preview_.RebuildDrawList(viewing_.Options(), table_);
    preview_.Refresh();
}

void CMainDialog::RedrawPreview()
{
    // Within an event the sync draws once what the event left.
    if (eventDepth_ > 0) Mark(kRedrawPreview);
    else preview_.Refresh();
}

// ---- the user's choices ----

bool CMainDialog::SelectItemType(int index)
{
    if (itemTypes_.ShowsNone() || index < 0 || index >= itemTypes_.Count()) return false;
    Event e(*this);
    return ChooseType(index);
}

bool CMainDialog::SelectItemType(std::string_view typeName)
{
    const int index = itemTypes_.FindExact(typeName);
    return index >= 0 && SelectItemType(index);
}

bool CMainDialog::SelectActiveInstance(int index)
{
    if (instances_.ShowsNone() || index < 0 || index >= instances_.Count()) return false;
    Event e(*this);
    if (CItemPage* page = CurrentPage()) page->SetActiveInstance(instances_.Entries()[static_cast<size_t>(index)].text);
    Mark(kInstanceList | kRebuildPreview);
    return true;
}

bool CMainDialog::SelectActiveInstance(std::string_view name)
{
    return SelectActiveInstance(instances_.FindExact(name));
}

bool CMainDialog::SelectCameraSource(int index)
{
    if (index >= 0 && viewSources_.ShowsNone()) return false;
    if (index < -1 || index >= viewSources_.Count()) return false;
    Event e(*this);
    viewSource_ = viewSources_.ObjectAt(index);
    Mark(kViewSource | kRebuildPreview);
    return true;
}

bool CMainDialog::SelectCameraSource(std::string_view name)
{
    const int index = viewSources_.ShowsNone() ? -1 : viewSources_.FindExact(name);
    return index >= 0 && SelectCameraSource(index);
}

bool CMainDialog::SelectMouseTarget(int index)
{
    if (manipulators_.ShowsNone() || index < 0 || index >= manipulators_.Count()) return false;
    Event e(*this);
    if (CItemPage* page = CurrentPage()) page->SetManipulator(manipulators_.Entries()[static_cast<size_t>(index)].text);
    Mark(kManipulatorList | kRebuildPreview);
    return true;
}

bool CMainDialog::SelectMouseTarget(std::string_view name)
{
    return SelectMouseTarget(manipulators_.FindExact(name));
}

CProjectItem* CMainDialog::Create()
{
    CItemPage* page = CurrentPage();
    if (!page) return nullptr;
    Event e(*this);
    std::string name = page->GetTypeName();
    CProjectItem* item = page->CreateInstance(name);
    if (!item) return nullptr;
    transport_.ClearSnapshots();
    page->SetActiveInstance(name);
    Mark(kInstanceList | kViewSourceList | kRebuildPreview);
    return item;
}

void CMainDialog::Remove()
{
    CItemPage* page = CurrentPage();
    const std::string name = instances_.ShowsNone() ? std::string() : instances_.SelectedText();
    if (!page || name.empty()) return;
    Event e(*this);

    // The neighbour: the entry after the removed one, or before it when it was the last.
    const int at = instances_.Selection();
    const int count = instances_.Count();
    std::string neighbour;
    if (count > 1) neighbour = instances_.Entries()[static_cast<size_t>(at + 1 < count ? at + 1 : at - 1)].text;

    // The view source is chosen anew and applied before the item goes, so the preview never
    // looks through a view that no longer exists. Only this item's own view gives way: a name,
    // even an exact one, can also be another item's ("Camera" in "Camera (  2)", or an
    // instance of another type renamed to the same name). The choice, in this order: the
    // source chosen before if it stays, the entry before the removed one, the first entry.
    CProjectItem* removed = page->FindInstance(name);
    const CViewSpec* removedView = removed ? removed->ViewSource() : nullptr;
    const int source = viewSources_.ShowsNone() ? -1 : viewSources_.IndexOf(removedView);
    if (source >= 0) {
        const int selected = viewSources_.Selection();
        int choice = 0;
        if (selected >= 0 && selected != source) choice = selected;
        else if (source > 0) choice = source - 1;
        else if (viewSources_.Count() > 1) choice = 1;
        else choice = -1;
        viewSource_ = viewSources_.ObjectAt(choice);
        ApplyViewSource();
    }

    transport_.ClearSnapshots();
    page->RemoveInstance(name);
    page->SetActiveInstance(neighbour);
    Mark(kInstanceList | kViewSourceList | kViewSource | kRebuildPreview);
}

bool CMainDialog::View(const std::function<bool(CViewingPreferences&)>& runDialog)
{
    viewing_.CopyGridFrom(world_);
    if (!runDialog || !runDialog(viewing_)) return false;
    Event e(*this);
    viewing_.CopyGridTo(world_);
    preview_.SetViewOptions(viewing_.Options());
    // Binding again gives the page's manipulators the new steps.
    Mark(kBindActive | kRebuildPreview);
    return true;
}

// ---- transport ----

void CMainDialog::KeepSnapshots(bool on)
{
    size_t budget = 0;
    if (on) {
        // The user's bound when it is a sensible one, else the default.
        budget = CSnapshotStore::kDefaultBudget;
        const std::string mib = directories_.Settings().Get(kSnapshotMemorySetting);
        char* end = nullptr;
        const unsigned long long value = mib.empty() ? 0 : std::strtoull(mib.c_str(), &end, 10);
        if (!mib.empty() && mib[0] != '-' && end && *end == '\0' && value >= 1 && value <= (size_t{1} << 20))
            budget = static_cast<size_t>(value) << 20;
    }
    transport_.Snapshots().SetBudget(budget);
}

bool CMainDialog::PlayToStop(const std::function<void()>& progress)
{
    if (transport_.Timer() != &clock_) return false;
    if (transport_.StopFrame() <= 0 || transport_.CurrentFrame() >= transport_.StopFrame()) return false;
    ClickPlay();
    // Every tick moves a frame on; the bound only guards against a time that stops growing.
    for (int64_t ticks = int64_t{transport_.StopFrame()} - transport_.CurrentFrame() + 2;
         transport_.Playing() && ticks > 0; --ticks) {
        if (!TickPlayback()) break;
        if (progress) progress();
    }
    transport_.StopPlayback();
    return true;
}

bool CMainDialog::SimulateToFrame(int32_t frame)
{
    Event e(*this);
    transport_.ResetSimulation();
    if (frame < transport_.StartFrame()) return false;
    if (transport_.StopFrame() > 0 && frame > transport_.StopFrame()) return false;
    transport_.StopPlayback();
    for (int64_t steps = int64_t{frame} - transport_.CurrentFrame() + 2; transport_.CurrentFrame() < frame && steps > 0;
         --steps)
        transport_.StepFrame();
    return transport_.CurrentFrame() == frame;
}

bool CMainDialog::BeginRecording()
{
    CItemPage* groups = ParticleGroupPage();
    if (!groups) return false;
    ReportList lines;
    const int began = BeginRecordingAllGroups(*groups, options_.outputDirectory, prompts_, this, lines);
    AddOutput(lines);
    return began != 0;
}

void CMainDialog::RecordFrame()
{
    CItemPage* groups = ParticleGroupPage();
    if (!groups) return;
    ReportList lines;
    if (RecordFrameAllGroups(*groups, prompts_, lines) != 0) AddOutput(lines);
}

void CMainDialog::EndRecording()
{
    CItemPage* groups = ParticleGroupPage();
    if (!groups) return;
    ReportList lines;
    EndRecordingAllGroups(*groups, prompts_, lines);
    AddOutput(lines);
}

// ---- notifications ----

bool CMainDialog::OnTimer(unsigned id)
{
    Event e(*this);
    return transport_.OnTimer(id);
}

void CMainDialog::SendNotification(int message, void* param)
{
    Event e(*this);
    HandleNotification(message, param);
}

void CMainDialog::PostNotification(int message, void* param)
{
    posted_.emplace_back(message, param);
    // Outside an event the post is an event of its own.
    if (eventDepth_ == 0) {
        Event e(*this);
    }
}

void CMainDialog::HandleNotification(int message, void* param)
{
    if (closing_) return;
    switch (message) {
    case NM_ITEM_CHANGED:
        transport_.DropSnapshotsAfterCurrentFrame();
        if (CItemPage* page = CurrentPage())
            if (CProjectItem* active = page->ActiveInstance()) active->Apply(world_.Time());
        Mark(kRedrawPreview);
        break;
    case NM_REFRESH_PREVIEW:
        Mark(kRebuildPreview);
        break;
    case NM_NAMES_CHANGED:
        Mark(kInstanceList);
        break;
    case NM_VIEW_SOURCES_CHANGED:
        Mark(kViewSourceList);
        break;
    case NM_SHOW_VIEW_SOURCE:
        // Only a source that "Camera Source" lists is shown.
        if (const int at = viewSources_.ShowsNone() ? -1 : viewSources_.IndexOf(static_cast<const CViewSpec*>(param));
            at >= 0) {
            viewSource_ = viewSources_.ObjectAt(at);
            Mark(kViewSource | kRebuildPreview);
        }
        break;
    case NM_RESET_SIMULATION:
        transport_.ResetSimulation();
        break;
    case NM_PAUSE:
        transport_.StopPlayback();
        break;
    case NM_RESUME:
        transport_.ResumePlayback();
        break;
    default:
        break;
    }
}

// ---- project ----

CProjectFile CMainDialog::ProjectFile()
{
    return CProjectFile(ProjectContext{table_, world_, viewing_, options_, directories_, prompts_, this});
}

SaveResult CMainDialog::SaveProject(const std::string& fileName)
{
    Event e(*this);
    return ProjectFile().Save(fileName);
}

LoadResult CMainDialog::LoadProject(const std::string& fileName, std::vector<LoadDiagnostic>* diagnostics)
{
    Event e(*this);
    return ProjectFile().Load(fileName, diagnostics);
}

bool CMainDialog::ClearProject()
{
    Event e(*this);
    const bool cleared = ProjectFile().Clear();
    if (cleared)
        if (CItemPage* camera = table_.FindType("Camera")) preview_.SetDragTarget(camera);
    return cleared;
}

void CMainDialog::BeforeClear()
{
    transport_.ClearSnapshots();
    transport_.ResetSimulation();
}

void CMainDialog::AfterReplace()
{
    Event e(*this);
    transport_.ClearSnapshots();
    // "Camera Source" starts again at its first entry.
    viewSource_ = nullptr;
    RefreshAll();
    // The new project is in view (and the draw list holds none of the old items) before the
    // simulation resets and before a load says what it could not use.
    Sync();
    SendNotification(NM_RESET_SIMULATION, nullptr);
}

// ---- output ----

void CMainDialog::AddOutput(const ReportList& lines, size_t from)
{
    for (size_t i = from; i < lines.size(); ++i) output_.push_back({lines[i], IsFailure(lines[i].kind)});
}

size_t CMainDialog::OutputFailures() const
{
    return static_cast<size_t>(std::count_if(output_.begin(), output_.end(), [](const OutputNote& n) { return n.failure; }));
}

std::vector<std::string> CMainDialog::ParticleGroupNames() const
{
    std::vector<std::string> names;
    for (auto& entry : ParticleGroupList()) names.push_back(entry.name);
    return names;
}

int CMainDialog::CreateObjectsForAllGroups() { return CreateObjectsForAllGroups(options_.outputDirectory); }

int CMainDialog::CreateObjectsForAllGroups(std::string_view directory)
{
    int result = 0;
    lastMessages_.clear();
    CItemPage* groups = ParticleGroupPage();
    if (!groups) return 0;
    for (auto& entry : groups->Instances()) {
        const CParticleGroup* group = entry.object ? entry.object->AsParticleGroup() : nullptr;
        if (!group) continue;
        if (CreateGroupObjects(*group, directory, lastMessages_) != 0) result = kWriteFailed;
    }
    AddOutput(lastMessages_);
    return result;
}

int CMainDialog::CreateScene(const std::string& path)
{
    SceneSettings settings;
    settings.outputDirectory = options_.outputDirectory;
    settings.contentDirectory = directories_.ContentDirectory();
    settings.startFrame = options_.startFrame;
    settings.stopFrame = options_.stopFrame;
    std::vector<SceneGroup> groups;
    for (auto& entry : ParticleGroupList()) {
        const CParticleGroup* group = entry.object ? entry.object->AsParticleGroup() : nullptr;
        groups.push_back({entry.name, group ? group->Particles().Capacity() : 0});
    }
    ReportList lines;
    const int result = WriteSceneFile(path, groups, settings, lines);
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    directories_.SetScenesDirectory(ec ? path : full.string());
    AddOutput(lines);
    // A scene that could not be written loses the user's work unless it is said.
    if (result != 0) {
        std::string text;
        for (const ReportLine& line : lines)
            if (IsFailure(line.kind)) text += (text.empty() ? "" : "\n") + line.text;
        prompts_->MessageBox(text, kProductTitle, MessageButtons::kOk);
    }
    return result;
}

int CMainDialog::CreateSceneWithDialog()
{
    std::string path;
    if (!AskSceneFile(*prompts_, directories_.ScenesDirectory(), path)) return 0;
    return CreateScene(path);
}

}  // namespace nimbrel
