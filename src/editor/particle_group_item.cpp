// Particle group: count changes, connections, project keys and the recorder slot.
#include "editor/particle_group_item.h"

#include <limits>

#include "project/block_stream.h"
#include "project/view_options.h"

namespace nimbrel {

namespace {

// The channel keys in the order they are written.
struct ChannelKey {
    const char* key;
    uint32_t bit;
};
constexpr ChannelKey kChannelKeys[] = {
    {"NBMPosition", kChannelPosition}, {"NBMColor", kChannelColour}, {"NBMFlag", kChannelFlags},
    {"NBMLink", kChannelLinks},        {"NBMSize", kChannelSize},
};

constexpr std::string_view kKeys[] = {"Recycle", "NumParticles", "NBMPosition", "NBMColor",
                                      "NBMFlag", "NBMLink",      "NBMSize",     "ParticleObject"};

}  // namespace

CParticleGroup::CParticleGroup()
{
    set_.SetRecycle(true);
    set_.SetChannels(kDefaultChannels);
    set_.SetCapacity(requestedCount_);
}

CParticleGroup::~CParticleGroup() { CloseRecorder(); }

std::string CParticleGroup::ContentDirectory() const
{
    return contentDirectory_ ? contentDirectory_() : std::string();
}

void CParticleGroup::Apply(double)
{
    if (requestedCount_ == set_.Capacity()) return;
    // The motion file keeps the frames recorded so far; the new particles start unborn.
    CloseRecorder();
    set_.SetCapacity(requestedCount_);
}

int CParticleGroup::RegisterDrawables(DrawList& list, const CViewOptions& options, unsigned)
{
    drawer_.SetSet(&set_);
    drawer_.SetTails(options.viewParticleTails != 0);
    list.Insert(&drawer_, "", kDrawPriority);
    return 1;
}

void CParticleGroup::DisconnectAll() { DisconnectBothSides(); }

void CParticleGroup::Write(BlockStream& stream)
{
    stream.WriteInteger("Recycle", set_.Recycle() ? 1 : 0);
    stream.WriteInteger("NumParticles", set_.Capacity());
    for (const ChannelKey& c : kChannelKeys) stream.WriteInteger(c.key, (set_.Channels() & c.bit) ? 1 : 0);
    stream.WritePair("ParticleObject", "");
    stream.OpenBlock();
    settings_.Write(stream, ContentDirectory());
    stream.CloseBlock();
}

KeyList CParticleGroup::FileKeys() const { return kKeys; }

int CParticleGroup::Read(BlockStream& stream)
{
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value, kKeys)) == BS_OK) {
        long long number = 0;
        bool flag = false;
        if (key == "Recycle") {
            if (ReadFlagKey(stream, key, value, flag)) set_.SetRecycle(flag);
        } else if (key == "NumParticles") {
            // A negative or oversized count is not a count: the member stays unchanged.
            if (ReadIntegerKey(stream, key, value, 0, std::numeric_limits<uint32_t>::max(), number)) {
                requestedCount_ = static_cast<uint32_t>(number);
                set_.SetCapacity(requestedCount_);
            }
        } else if (key == "ParticleObject") {
            const int opened = stream.OpenBlock();
            if (opened != BS_OK) return opened;
            BlockStream::ScopedContext context(stream, "the ParticleObject block of " + stream.Context());
            settings_.Read(stream, ContentDirectory());
        } else {
            for (const ChannelKey& c : kChannelKeys) {
                if (key != c.key) continue;
                if (ReadFlagKey(stream, key, value, flag))
                    set_.SetChannels(flag ? (set_.Channels() | c.bit) : (set_.Channels() & ~c.bit));
                break;
            }
        }
    }
    return rc;
}

void CParticleGroup::AttachRecorder(std::unique_ptr<CGroupRecorder> recorder)
{
    CloseRecorder();
    recorder_ = std::move(recorder);
}

void CParticleGroup::CloseRecorder()
{
    if (!recorder_) return;
    std::unique_ptr<CGroupRecorder> recorder = std::move(recorder_);
    recorder->Finish();
}

}  // namespace nimbrel
