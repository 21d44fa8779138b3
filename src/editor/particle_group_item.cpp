// Particle group: count changes, connections, project keys and the recorder slot.
#include "editor/particle_group_item.h"

#include <limits>

#include "editor/item_keys.h"
#include "project/block_stream.h"
#include "project/view_options.h"

namespace nimbrel {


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

// The group's keys, in the file's order.
struct CParticleGroup::Keys {
    using S = BlockStream&;
    using K = std::string_view;
    using V = const std::string&;
    using P = CParticleGroup;
    // A channel's switch: whether the motion file records it.
    template <uint32_t Bit>
    static void WriteChannel(S s, K k, P& p)
    {
        s.WriteInteger(k, (p.set_.Channels() & Bit) ? 1 : 0);
    }
    template <uint32_t Bit>
    static void ReadChannel(S s, V k, V v, P& p)
    {
        bool flag = false;
        if (ReadFlagKey(s, k, v, flag)) p.set_.SetChannels(flag ? (p.set_.Channels() | Bit) : (p.set_.Channels() & ~Bit));
    }
    static constexpr ItemKey<P> kTable[] = {
        {"Recycle", [](S s, K k, P& p) { s.WriteInteger(k, p.set_.Recycle() ? 1 : 0); },
         [](S s, V k, V v, P& p) {
             bool flag = false;
             if (ReadFlagKey(s, k, v, flag)) p.set_.SetRecycle(flag);
         }},
        {"NumParticles", [](S s, K k, P& p) { s.WriteInteger(k, p.set_.Capacity()); },
         [](S s, V k, V v, P& p) {
             // A negative or oversized count is not a count: the member stays unchanged.
             long long number = 0;
             if (ReadIntegerKey(s, k, v, 0, std::numeric_limits<uint32_t>::max(), number)) {
                 p.requestedCount_ = static_cast<uint32_t>(number);
                 p.set_.SetCapacity(p.requestedCount_);
             }
         }},
        {"NBMPosition", WriteChannel<kChannelPosition>, ReadChannel<kChannelPosition>},
        {"NBMColor", WriteChannel<kChannelColour>, ReadChannel<kChannelColour>},
        {"NBMFlag", WriteChannel<kChannelFlags>, ReadChannel<kChannelFlags>},
        {"NBMLink", WriteChannel<kChannelLinks>, ReadChannel<kChannelLinks>},
        {"NBMSize", WriteChannel<kChannelSize>, ReadChannel<kChannelSize>},
        {"ParticleObject",
         [](S s, K k, P& p) {
             s.WritePair(k, "");
             s.OpenBlock();
             p.settings_.Write(s, p.ContentDirectory());
             s.CloseBlock();
         },
         nullptr,
         [](S s, V, V, P& p) {
             const int opened = s.OpenBlock();
             if (opened != BS_OK) return opened;
             BlockStream::ScopedContext context(s, "the ParticleObject block of " + s.Context());
             p.settings_.Read(s, p.ContentDirectory());
             return static_cast<int>(BS_OK);
         }},
    };
    static constexpr auto kNames = KeyNames(kTable);
};

void CParticleGroup::Write(BlockStream& stream) { WriteItemKeys(stream, Keys::kTable, *this); }

KeyList CParticleGroup::FileKeys() const { return Keys::kNames; }

int CParticleGroup::Read(BlockStream& stream) { return ReadItemKeys(stream, Keys::kTable, Keys::kNames, *this); }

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
