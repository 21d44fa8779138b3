// CParticleGroup: the project item that owns particles: one particle set of a fixed capacity,
// the count the user asked for, recycling, the recorded motion channels and the settings of
// its particle object; plus its preview drawer and, while recording, its motion file.
#pragma once

#include <cstdint>
#include <memory>

#include "editor/particle_object_settings.h"
#include "files/group_recorder.h"
#include "particles/particle_set.h"
#include "preview/particle_drawer.h"
#include "project/project_item.h"

namespace nimbrel {

class CParticleGroup : public CProjectItem {
public:
    static constexpr uint32_t kDefaultCount = 1000;
    // Particle groups are drawn behind the wireframes of the other items.
    static constexpr int kDrawPriority = -5;

    // 1000 unborn particles, recycle on, channels position, flags and colour, default
    // particle object settings, no recorder.
    CParticleGroup();
    ~CParticleGroup() override;

    // Reallocates only when the requested count differs from the capacity; an open motion
    // file is finished first. The time is not used.
    void Apply(double time) override;
    // Inserts the particle drawer with the tails switch of the view options; returns 1.
    int RegisterDrawables(DrawList& list, const CViewOptions& options, unsigned flags) override;
    // Disconnects both sides of every connection.
    void DisconnectAll() override;
    void Write(BlockStream& stream) override;
    // Reads to the end of the group's block and returns ReadPair's first non-zero result
    // (or OpenBlock's, when the "ParticleObject" block cannot be opened).
    int Read(BlockStream& stream) override;
    KeyList FileKeys() const override;

    CParticleGroup* AsParticleGroup() override { return this; }
    CParticleSet* GroupParticleSet() override { return &set_; }

    CParticleSet& Particles() { return set_; }
    const CParticleSet& Particles() const { return set_; }
    // The "Total Particles" count, applied to the set by Apply.
    uint32_t RequestedCount() const { return requestedCount_; }
    void SetRequestedCount(uint32_t count) { requestedCount_ = count; }
    CParticleObjectSettings& ObjectSettings() { return settings_; }
    const CParticleObjectSettings& ObjectSettings() const { return settings_; }

    // Where paths of the particle object settings are made relative and absolute; without a
    // source the content directory is empty (paths are written as they are).
    void SetContentDirectorySource(ContentDirectorySource source) { contentDirectory_ = std::move(source); }
    std::string ContentDirectory() const;

    // Recording: the begin-recording hook attaches a recorder; it lasts until CloseRecorder,
    // a changed count or the group's end.
    void AttachRecorder(std::unique_ptr<CGroupRecorder> recorder);
    // Finishes and discards the recorder, if there is one.
    void CloseRecorder();
    CGroupRecorder* Recorder() const { return recorder_.get(); }
    bool IsRecording() const { return recorder_ != nullptr; }

    const CParticleDrawer& Drawer() const { return drawer_; }

private:
    struct Keys;

    CParticleSet set_;
    uint32_t requestedCount_ = kDefaultCount;
    CParticleObjectSettings settings_;
    ContentDirectorySource contentDirectory_;
    std::unique_ptr<CGroupRecorder> recorder_;
    CParticleDrawer drawer_;
};

}  // namespace nimbrel
