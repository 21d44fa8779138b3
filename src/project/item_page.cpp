// The shared behaviour of every item page: creation with unique names, renaming, removal,
// writing, drawing and connections.
#include "project/item_page.h"

#include <algorithm>
#include <cstdio>

#include "project/manipulator.h"
#include "project/block_stream.h"
#include "project/program_lists.h"
#include "simulation/simulation_world.h"

namespace nimbrel {

CItemPage::CItemPage(int templateId) : templateId_(templateId) {}

CItemPage::~CItemPage()
{
    while (CProjectItem* item = instances_.FirstObject()) {
        instances_.Remove(item);
        item->DisconnectAll();
        InstanceRegistry().Remove(item);
        ParticleGroupList().Remove(item);
        if (CViewSpec* view = item->ViewSource()) CameraSourceList().Remove(view);
        delete item;
    }
}

double CItemPage::WorldTime() const { return world_ ? world_->Time() : 0.0; }

std::string CItemPage::RegistryName(const std::string& instanceName) const
{
    return GetTypeName() + ": " + instanceName;
}

namespace {

// "name", "name (  2)", "name (  3)", ...
std::string NumberedName(const std::string& base, unsigned long long i)
{
    if (i == 1) return base;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, " (%3llu)", i);
    return base + suffix;
}

}  // namespace

std::string CItemPage::FirstFreeName(NameCandidate candidate, const std::string& base, const CProjectItem* self) const
{
    const auto taken = [&](const std::string& name) {
        const auto it = byName_.find(name);
        return it != byName_.end() && it->second != self;
    };
    std::string first = candidate(base, 1);
    if (!taken(first)) return first;
    // The counter counts self's name as taken, so a rename looks from the start.
    if (self) {
        for (unsigned long long i = 2;; ++i)
            if (std::string name = candidate(base, i); !taken(name)) return name;
    }
    unsigned long long& next = nextFree_[{candidate, base}];
    for (unsigned long long i = std::max<unsigned long long>(next, 2);; ++i) {
        std::string name = candidate(base, i);
        if (taken(name)) continue;
        next = i;
        return name;
    }
}

std::string CItemPage::UniqueName(const CProjectItem& item) const { return FirstFreeName(&NumberedName, item.Name()); }

void CItemPage::SetEntryName(CProjectItem& item, const std::string& name)
{
    auto* entry = instances_.FindByObject(&item);
    if (!entry) return;
    const auto it = byName_.find(entry->name);
    if (it != byName_.end() && it->second == &item) byName_.erase(it);
    // A name given up may be the lowest free number of its base again.
    nextFree_.clear();
    entry->name = name;
    byName_[name] = &item;
}

std::string CItemPage::AddInstance(CProjectItem& item)
{
    std::string name = UniqueName(item);
    instances_.Append(&item, name);
    byName_[name] = &item;
    item.Apply(WorldTime());
    return name;
}

CProjectItem* CItemPage::AdoptInstance(std::unique_ptr<CProjectItem> owned, std::string& name)
{
    if (!owned) return nullptr;
    CProjectItem* item = owned.release();
    item->SetName(name);
    name = AddInstance(*item);
    RegisterWithWorld(*item);
    if (UsesCameraSourceList())
        if (CViewSpec* view = item->ViewSource()) CameraSourceList().Append(view, name);
    if (UsesInstanceRegistry()) InstanceRegistry().Append(item, RegistryName(name));
    return item;
}

CProjectItem* CItemPage::CreateInstance(std::string& name)
{
    return AdoptInstance(ConstructItem(), name);
}

void CItemPage::RegisterWithWorld(CProjectItem& item)
{
    if (!world_) return;
    for (CSimulationActor* actor : item.Actors())
        if (actor && !world_->Find(*actor)) world_->AddActor(*actor);
}

void CItemPage::UnregisterFromWorld(CProjectItem& item)
{
    if (!world_) return;
    for (CSimulationActor* actor : item.Actors())
        if (actor) world_->RemoveActor(*actor);
}

std::unique_ptr<CProjectItem> CItemPage::TakeInstance(CProjectItem& item)
{
    if (auto* entry = instances_.FindByObject(&item)) {
        const auto it = byName_.find(entry->name);
        if (it != byName_.end() && it->second == &item) byName_.erase(it);
        nextFree_.clear();
    }
    instances_.Remove(&item);
    if (active_ == &item) active_ = nullptr;
    return std::unique_ptr<CProjectItem>(&item);
}

bool CItemPage::RemoveInstance(const std::string& name)
{
    auto* entry = instances_.FindByName(name);
    if (!entry) return false;
    CProjectItem* item = entry->object;
    // Unbinding first (through the type's own SetActiveInstance) keeps the page's controls
    // from pointing into an item about to be destroyed.
    if (item == active_) SetActiveInstance("");
    std::unique_ptr<CProjectItem> owned = TakeInstance(*item);
    item->DisconnectAll();
    if (item->AsParticleGroup()) {
        for (auto& e : InstanceRegistry()) e.object->Connect(*item, false);
        ParticleGroupList().Remove(item);
    }
    InstanceRegistry().Remove(item);
    if (CViewSpec* view = item->ViewSource()) CameraSourceList().Remove(view);
    UnregisterFromWorld(*item);
    return true;
}

CProjectItem* CItemPage::SetActiveInstance(const std::string& name)
{
    auto* entry = name.empty() ? nullptr : instances_.FindByName(name);
    active_ = entry ? entry->object : nullptr;
    return active_;
}

void CItemPage::DragActive(int dx, int dy, int buttons)
{
    if (!activeManipulator_ || !active_) return;
    activeManipulator_->Drag(buttons, dx, dy);
    active_->Apply(WorldTime());
}

void CItemPage::ApplyAll(double time)
{
    for (auto& e : instances_) e.object->Apply(time);
}

void CItemPage::WriteInstances(BlockStream& stream)
{
    for (auto& e : instances_) {
        CProjectItem* item = e.object;
        // The name is one quoted token of the line: a quote inside it would end the token.
        if (item->Name().find('"') != std::string::npos)
            stream.CannotStore("the name of " + GetTypeName() + " \"" + Shown(item->Name()) +
                               "\" holds a double quote, which a project file cannot store");
        const std::string value = "\"" + GetTypeName() + "\" " + std::to_string(item->Number()) + " \"" +
                                  item->Name() + "\"";
        stream.WritePair("AddInstance", value);
        stream.OpenBlock();
        {
            BlockStream::ScopedContext context(stream, GetTypeName() + " \"" + Shown(item->Name()) + "\"");
            item->Write(stream);
        }
        stream.CloseBlock();
    }
}

bool DrawContext::SeenFromItself(CProjectItem& item) const
{
    return currentView && item.ViewSource() == currentView;
}

int CItemPage::RegisterAllDrawables(const DrawContext& context)
{
    int count = 0;
    for (auto& e : instances_) {
        if (HidesInstanceSeenFromItself() && context.SeenFromItself(*e.object)) continue;
        const unsigned flags = (e.object == active_ && context.currentPage) ? kDrawActive : 0u;
        count += e.object->RegisterDrawables(context.list, context.options, flags);
    }
    return count;
}

std::vector<ConnectionEntry> CItemPage::FillConnectionList() const
{
    std::vector<ConnectionEntry> out;
    for (auto& e : ParticleGroupList())
        out.push_back({e.name, e.object, active_ != nullptr && active_->IsConnected(*e.object)});
    return out;
}

void CItemPage::ToggleConnection(CProjectItem& group, bool selected)
{
    if (!active_) return;
    group.Connect(*active_, selected);
    active_->Connect(group, selected);
}

void CItemPage::SetManipulator(const std::string& name)
{
    auto* entry = manipulators_.FindByName(name);
    activeManipulator_ = entry ? entry->object : nullptr;
}

void CItemPage::AddManipulator(const std::string& name, std::unique_ptr<CManipulator> manipulator)
{
    manipulators_.Append(manipulator.get(), name);
    ownedManipulators_.push_back(std::move(manipulator));
}

void CItemPage::RemoveAllInstances()
{
    SetActiveInstance("");
    while (!instances_.Empty()) {
        const std::string name = instances_.First()->name;
        if (!RemoveInstance(name)) break;  // a type that refuses must not loop forever
    }
}

CProjectItem* CItemPage::FindInstance(const std::string& instanceName) const
{
    auto* e = instances_.FindByName(instanceName);
    return e ? e->object : nullptr;
}

std::string CItemPage::InstanceNameOf(const CProjectItem& item) const
{
    auto* e = instances_.FindByObject(&item);
    return e ? e->name : std::string();
}

void CItemPage::RenameInstance(CProjectItem& item, const std::string& typedName)
{
    auto* entry = instances_.FindByObject(&item);
    if (entry && typedName != item.Name()) {
        item.SetName(typedName);
        // The item's own present name is free for it.
        SetEntryName(item, FirstFreeName(&NumberedName, item.Name(), &item));
        if (auto* reg = InstanceRegistry().FindByObject(&item)) reg->name = RegistryName(entry->name);
        Notify(NM_NAMES_CHANGED);
        if (CViewSpec* view = item.ViewSource())
            if (auto* src = CameraSourceList().FindByObject(view)) {
                src->name = entry->name;
                Notify(NM_VIEW_SOURCES_CHANGED);
            }
    }
    item.Apply(WorldTime());
}

void CItemPage::Notify(int message, void* param)
{
    if (sink_) sink_->SendNotification(message, param);
}

void CItemPage::PostNotify(int message, void* param)
{
    if (sink_) sink_->PostNotification(message, param);
}

}  // namespace nimbrel
