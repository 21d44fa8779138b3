// Particle group page: naming, the program-wide group list, world registration, the
// connection list and committing the fields.
#include "editor/particle_group_page.h"

#include <limits>

#include "editor/particle_group_item.h"
#include "project/program_lists.h"
#include "simulation/simulation_world.h"

namespace nimbrel {

namespace {

// An unsigned decimal from 1 to the 32-bit maximum, blanks allowed around it.
bool ParseCount(const std::string& text, uint32_t& out)
{
    size_t begin = text.find_first_not_of(' ');
    size_t end = text.find_last_not_of(' ');
    if (begin == std::string::npos) return false;
    const std::string digits = text.substr(begin, end - begin + 1);
    unsigned long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > std::numeric_limits<uint32_t>::max()) return false;
    }
    if (value < 1) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

CParticleGroupPage::CParticleGroupPage() : CItemPage(kTemplate) {}

CParticleGroupPage::~CParticleGroupPage() = default;

std::unique_ptr<CProjectItem> CParticleGroupPage::ConstructItem()
{
    auto group = std::make_unique<CParticleGroup>();
    group->SetContentDirectorySource(contentDirectory_);
    return group;
}

namespace {

// "name", "name2", "name3", ...
std::string GroupCandidate(const std::string& base, unsigned long long i)
{
    return i == 1 ? base : base + std::to_string(i);
}

}  // namespace

std::string CParticleGroupPage::GroupUniqueName(const std::string& proposed, const CProjectItem* self) const
{
    return FirstFreeName(&GroupCandidate, proposed, self);
}

CProjectItem* CParticleGroupPage::CreateInstance(std::string& name)
{
    // Free under the page's own rule, the name passes the shared unique naming unchanged.
    name = GroupUniqueName(name);
    CProjectItem* item = AdoptInstance(ConstructItem(), name);
    if (item) ParticleGroupList().Append(item, name);
    return item;
}

void CParticleGroupPage::RegisterWithWorld(CProjectItem& item)
{
    if (World())
        if (CParticleSet* set = item.GroupParticleSet()) World()->AddSet(*set);
}

void CParticleGroupPage::UnregisterFromWorld(CProjectItem& item)
{
    if (World())
        if (CParticleSet* set = item.GroupParticleSet()) World()->RemoveSet(*set);
}

std::vector<ConnectionEntry> CParticleGroupPage::FillConnectionList() const
{
    std::vector<ConnectionEntry> out;
    const CProjectItem* group = ActiveInstance();
    for (auto& e : InstanceRegistry())
        out.push_back({e.name, e.object, group != nullptr && group->IsConnected(*e.object)});
    return out;
}

void CParticleGroupPage::RenameGroup(CProjectItem& item, const std::string& typedName)
{
    auto* entry = MutableInstances().FindByObject(&item);
    if (!entry || typedName == item.Name()) return;
    const std::string name = GroupUniqueName(typedName, &item);
    item.SetName(name);
    SetEntryName(item, name);
    if (auto* listed = ParticleGroupList().FindByObject(&item)) listed->name = name;
    Notify(NM_NAMES_CHANGED);
}

void CParticleGroupPage::RenameInstance(CProjectItem& item, const std::string& typedName)
{
    RenameGroup(item, typedName);
    item.Apply(WorldTime());
}

CParticleGroup* CParticleGroupPage::ActiveGroup() const
{
    return ActiveInstance() ? ActiveInstance()->AsParticleGroup() : nullptr;
}

ParticleGroupFields CParticleGroupPage::Fields() const
{
    ParticleGroupFields f;
    const CParticleGroup* group = ActiveGroup();
    if (!group) {
        f.nameAndCountEnabled = false;
        return f;
    }
    f.name = group->Name();
    f.totalParticles = std::to_string(group->RequestedCount());
    f.recycle = group->Particles().Recycle();
    f.channels = group->Particles().Channels();
    f.nameAndCountEnabled = !group->IsRecording();
    return f;
}

CParticleGroupPage::CommitResult CParticleGroupPage::Commit(const ParticleGroupFields& fields)
{
    CParticleGroup* group = ActiveGroup();
    if (!group) return CommitResult::kNoGroup;
    RenameGroup(*group, fields.name);
    uint32_t count = 0;
    if (!ParseCount(fields.totalParticles, count)) return CommitResult::kCountOutOfRange;
    group->SetRequestedCount(count);
    group->Particles().SetRecycle(fields.recycle);
    // The channel boxes only show the channels: they are never stored from the page.
    group->Apply(WorldTime());
    return CommitResult::kCommitted;
}

CParticleGroupPage::CommitResult CParticleGroupPage::CommitCountField(const ParticleGroupFields& fields)
{
    const CommitResult result = Commit(fields);
    if (result == CommitResult::kCommitted) Notify(NM_RESET_SIMULATION);
    return result;
}

void CParticleGroupPage::ParticleObjectPropertiesClosed(bool ok)
{
    CParticleGroup* group = ActiveGroup();
    if (!ok || !group || group->ObjectSettings().type != CParticleObjectSettings::kStrands) return;
    group->Particles().SetChannels(group->Particles().Channels() | kChannelLinks);
}

void CParticleGroupPage::SetContentDirectorySource(ContentDirectorySource source)
{
    contentDirectory_ = std::move(source);
    for (auto& e : Instances())
        if (CParticleGroup* group = e.object->AsParticleGroup()) group->SetContentDirectorySource(contentDirectory_);
}

}  // namespace nimbrel
