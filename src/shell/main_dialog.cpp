// The editor object: lists, handlers, notifications, transport hooks, project and output.
#include "shell/main_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "editor/particle_group_files.h"
#include "editor/particle_group_item.h"
#include "editor/standard_pages.h"
#include "files/object_writer.h"
#include "shell/recording.h"
#include "platform/ui/list_box.h"
#include "platform/ui/ui_types.h"
#include "preview/manipulators.h"
#include "preview/view_spec.h"
#include "platform/settings/settings_store.h"
#include "project/directories.h"
#include "project/program_lists.h"
#include "project/scene_export.h"
#include "simulation/positioned_actor.h"

namespace nimbrel {

// ---- CListModel ----

void CListModel::Clear()
{
    entries_.clear();
    selection_ = -1;
    none_ = false;
}

int CListModel::Add(std::string_view text, const void* data)
{
    if (none_) Clear();
    auto at = entries_.end();
    if (sorted_) {
        at = std::upper_bound(entries_.begin(), entries_.end(), text, [](std::string_view t, const Entry& e) {
            return CompareListText(t, e.text) < 0;
        });
    }
    const int index = static_cast<int>(at - entries_.begin());
    entries_.insert(at, Entry{std::string(text), data});
    if (selection_ >= index) ++selection_;
    return index;
}

void CListModel::Delete(int index)
{
    if (index < 0 || index >= Count()) return;
    entries_.erase(entries_.begin() + index);
    if (selection_ == index) selection_ = -1;
    else if (selection_ > index) --selection_;
}

void CListModel::ShowNone()
{
    Clear();
    entries_.push_back({kNone, nullptr});
    selection_ = 0;
    none_ = true;
    enabled_ = false;
}

std::vector<std::string> CListModel::Texts() const
{
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.text);
    return out;
}

bool CListModel::Select(int index)
{
    if (index < -1 || index >= Count()) return false;
    selection_ = index;
    return true;
}

std::string CListModel::SelectedText() const
{
    return selection_ >= 0 && selection_ < Count() ? entries_[static_cast<size_t>(selection_)].text : std::string();
}

const void* CListModel::SelectedData() const
{
    if (none_ || selection_ < 0 || selection_ >= Count()) return nullptr;
    return entries_[static_cast<size_t>(selection_)].data;
}

int CListModel::FindExact(std::string_view text) const
{
    for (int i = 0; i < Count(); ++i)
        if (entries_[static_cast<size_t>(i)].text == text) return i;
    return -1;
}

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
    RefillItemTypeList();
    if (itemTypes_.Count() > 0 && !itemTypes_.ShowsNone()) SelectItemType(0);
    if (first) {
        table_.BuildDefaultProject();
        if (CItemPage* camera = table_.FindType("Camera")) preview_.SetDragTarget(camera);
    }
    RefillViewSourceList();
    if (first) {
        if (!itemTypes_.ShowsNone()) itemTypes_.Select(itemTypes_.Count() > 0 ? 0 : -1);
        if (!viewSources_.ShowsNone()) viewSources_.Select(viewSources_.Count() > 0 ? 0 : -1);
    }
    preview_.SetDragTarget(CurrentPage());
    ApplyViewSource();
    ItemTypeChanged();
    transport_.ClearSnapshots();
    transport_.ResetSimulation();
    preview_.SetViewOptions(viewing_.Options());
    RefreshPreview();
    directories_.ContentDirectory();
}

int CMainDialog::Close()
{
    Event e(*this);
    transport_.StopPlayback();
    transport_.ResetSimulation();
    return kIdOk;
}

// ---- lists ----

void CMainDialog::RefillItemTypeList()
{
    itemTypes_.Clear();
    for (auto& entry : table_.Pages()) itemTypes_.Add(entry.name, entry.object);
    if (itemTypes_.Count() == 0) itemTypes_.ShowNone();
    else itemTypes_.SetEnabled(true);
    if (CItemPage* page = CurrentPage()) itemTypes_.Select(itemTypes_.FindExact(page->GetTypeName()));
}

void CMainDialog::RefillInstanceList()
{
    instances_.Clear();
    CItemPage* page = CurrentPage();
    if (page) {
        for (auto& entry : page->Instances()) instances_.Add(entry.name, entry.object);
        if (CProjectItem* active = page->ActiveInstance())
            instances_.Select(instances_.FindExact(page->InstanceNameOf(*active)));
    }
    if (instances_.Count() > 0) {
        instances_.SetEnabled(true);
        removeEnabled_ = true;
    } else {
        instances_.ShowNone();
        removeEnabled_ = false;
    }
}

void CMainDialog::RefillManipulatorList()
{
    manipulators_.Clear();
    CItemPage* page = CurrentPage();
    if (page) {
        for (auto& entry : page->Manipulators()) manipulators_.Add(entry.name, entry.object);
        if (CManipulator* active = page->ActiveManipulator())
            if (auto* entry = page->Manipulators().FindByObject(active)) manipulators_.Select(manipulators_.FindExact(entry->name));
    }
    if (manipulators_.Count() > 0) manipulators_.SetEnabled(true);
    else manipulators_.ShowNone();
}

void CMainDialog::RefillViewSourceList()
{
    const void* remembered = viewSources_.SelectedData();
    viewSources_.Clear();
    for (auto& entry : CameraSourceList()) viewSources_.Add(entry.name, entry.object);
    if (viewSources_.Count() == 0) {
        viewSources_.ShowNone();
        // A view source that went away must not stay the renderer's view.
        if (viewSource_) ApplyViewSource();
        return;
    }
    viewSources_.SetEnabled(true);
    int found = -1;
    if (remembered)
        for (int i = 0; i < viewSources_.Count(); ++i)
            if (viewSources_.Entries()[static_cast<size_t>(i)].data == remembered) found = i;
    if (found >= 0) {
        viewSources_.Select(found);
    } else {
        // Nothing remembered, or the remembered source is gone: the first entry.
        viewSources_.Select(0);
        ApplyViewSource();
    }
}

void CMainDialog::ApplyViewSource()
{
    viewSource_ = static_cast<CViewSpec*>(const_cast<void*>(viewSources_.SelectedData()));
    preview_.Renderer().SetCurrentView(viewSource_);
    SetPreviewView(viewSource_ ? viewSource_ : &SharedDefaultView());
}

void CMainDialog::ApplyActiveInstance()
{
    CItemPage* page = CurrentPage();
    if (!page) return;
    page->SetActiveInstance(instances_.ShowsNone() ? std::string() : instances_.SelectedText());
}

void CMainDialog::RefreshAll()
{
    Event e(*this);
    if (itemTypes_.Count() > 0 && !itemTypes_.ShowsNone()) SelectItemType(0);
    RefillViewSourceList();
    RefillInstanceList();
    RefillManipulatorList();
    if (CItemPage* page = CurrentPage())
        if (CProjectItem* active = page->ActiveInstance()) active->Apply(world_.Time());
    transport_.ShowTime();
    ApplyActiveInstance();
    ApplyViewSource();
    RefreshPreview();
    preview_.SetDragTarget(CurrentPage());
}

void CMainDialog::RefreshPreview()
{
    // The background follows the view options also after a project load replaced them.
    preview_.SetViewOptions(viewing_.Options());
    preview_.RebuildDrawList(viewing_.Options(), table_);
    preview_.Refresh();
}

void CMainDialog::RedrawPreview() { preview_.Refresh(); }

// ---- the user's choices ----

void CMainDialog::ItemTypeChanged()
{
    table_.SelectType(itemTypes_.SelectedText());
    RefillInstanceList();
    RefillManipulatorList();
    preview_.SetDragTarget(CurrentPage());
    ApplyActiveInstance();
    RefreshPreview();
}

bool CMainDialog::SelectItemType(int index)
{
    if (itemTypes_.ShowsNone() || index < 0 || !itemTypes_.Select(index)) return false;
    Event e(*this);
    ItemTypeChanged();
    return true;
}

bool CMainDialog::SelectItemType(std::string_view typeName)
{
    const int index = itemTypes_.FindExact(typeName);
    return index >= 0 && SelectItemType(index);
}

bool CMainDialog::SelectActiveInstance(int index)
{
    if (instances_.ShowsNone() || index < 0 || !instances_.Select(index)) return false;
    Event e(*this);
    ApplyActiveInstance();
    RefreshPreview();
    return true;
}

bool CMainDialog::SelectActiveInstance(std::string_view name)
{
    return SelectActiveInstance(instances_.FindExact(name));
}

bool CMainDialog::SelectCameraSource(int index)
{
    if (index >= 0 && viewSources_.ShowsNone()) return false;
    if (!viewSources_.Select(index)) return false;
    Event e(*this);
    ApplyViewSource();
    RefreshPreview();
    return true;
}

bool CMainDialog::SelectCameraSource(std::string_view name)
{
    const int index = viewSources_.ShowsNone() ? -1 : viewSources_.FindExact(name);
    return index >= 0 && SelectCameraSource(index);
}

bool CMainDialog::SelectMouseTarget(int index)
{
    if (manipulators_.ShowsNone() || index < 0 || !manipulators_.Select(index)) return false;
    Event e(*this);
    if (CItemPage* page = CurrentPage()) page->SetManipulator(manipulators_.SelectedText());
    RefreshPreview();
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
    RefillInstanceList();
    RefillViewSourceList();
    RefreshPreview();
    return item;
}

void CMainDialog::Remove()
{
    CItemPage* page = CurrentPage();
    const std::string name = instances_.ShowsNone() ? std::string() : instances_.SelectedText();
    if (!page || name.empty()) return;
    Event e(*this);

    const int at = instances_.Selection();
    instances_.Delete(at);
    std::string neighbour;
    if (instances_.Count() > 0) neighbour = instances_.Entries()[static_cast<size_t>(std::min(at, instances_.Count() - 1))].text;

    // The Camera Source entry goes before the item does, so no entry refers to a view that no
    // longer exists. Only the entry of this item's own view: a name, even an exact one, can
    // also be another item's ("Camera" in "Camera (  2)", or an instance of another type
    // renamed to the same name).
    CProjectItem* removed = page->FindInstance(name);
    const void* removedView = removed ? removed->ViewSource() : nullptr;
    int source = -1;
    if (removedView && !viewSources_.ShowsNone())
        for (int i = 0; i < viewSources_.Count() && source < 0; ++i)
            if (viewSources_.Entries()[static_cast<size_t>(i)].data == removedView) source = i;
    if (source >= 0) {
        const int selected = viewSources_.Selection();
        viewSources_.Delete(source);
        int choice = 0;
        if (selected >= 0 && selected != source) choice = selected > source ? selected - 1 : selected;
        else if (source > 0) choice = source - 1;
        if (viewSources_.Count() == 0) viewSources_.ShowNone();
        else viewSources_.Select(choice);
        ApplyViewSource();
    }

    transport_.ClearSnapshots();
    page->RemoveInstance(name);
    page->SetActiveInstance(neighbour);

    RefillInstanceList();
    RefillViewSourceList();
    ApplyViewSource();
    RefreshPreview();
}

bool CMainDialog::View(const std::function<bool(CViewingPreferences&)>& runDialog)
{
    viewing_.CopyGridFrom(world_);
    if (!runDialog || !runDialog(viewing_)) return false;
    Event e(*this);
    viewing_.CopyGridTo(world_);
    preview_.SetViewOptions(viewing_.Options());
    ApplyActiveInstance();
    RefreshPreview();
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
    if (eventDepth_ == 0) DeliverPosted();
}

void CMainDialog::DeliverPosted()
{
    // Handlers may post again; those are delivered in the same pass.
    for (size_t i = 0; i < posted_.size(); ++i) {
        const auto [message, param] = posted_[i];
        ++eventDepth_;
        HandleNotification(message, param);
        --eventDepth_;
    }
    posted_.clear();
}

void CMainDialog::HandleNotification(int message, void* param)
{
    if (closing_) return;
    switch (message) {
    case NM_ITEM_CHANGED:
        transport_.DropSnapshotsAfterCurrentFrame();
        if (CItemPage* page = CurrentPage())
            if (CProjectItem* active = page->ActiveInstance()) active->Apply(world_.Time());
        RedrawPreview();
        break;
    case NM_REFRESH_PREVIEW:
        RefreshPreview();
        break;
    case NM_NAMES_CHANGED:
        RefillInstanceList();
        break;
    case NM_VIEW_SOURCES_CHANGED:
        RefillViewSourceList();
        break;
    case NM_SHOW_VIEW_SOURCE:
        if (viewSources_.ShowsNone()) break;
        for (int i = viewSources_.Count() - 1; i >= 0; --i) {
            if (viewSources_.Entries()[static_cast<size_t>(i)].data == param) {
                viewSources_.Select(i);
                ApplyViewSource();
                RefreshPreview();
                break;
            }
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
    RefillViewSourceList();
    if (!viewSources_.ShowsNone() && viewSources_.Count() > 0) viewSources_.Select(0);
    ApplyViewSource();
    RefreshAll();
    SendNotification(NM_RESET_SIMULATION, nullptr);
}

// ---- output ----

namespace {

bool IsFailureLine(const std::string& text)
{
    return !(text.rfind("Created ", 0) == 0 || text == "Operation successful.");
}

}  // namespace

void CMainDialog::AddOutput(const ReportList& lines, size_t from)
{
    for (size_t i = from; i < lines.size(); ++i)
        output_.push_back({lines[i].text, IsFailureLine(lines[i].text), lines[i].kind, lines[i].file, lines[i].reason});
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
            if (IsFailureLine(line.text)) text += (text.empty() ? "" : "\n") + line.text;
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
