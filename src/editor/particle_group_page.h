// CParticleGroupPage: the page model of the particle groups. It names groups with plain
// number suffixes, keeps the program-wide list of particle groups, registers each group's
// particle set with the simulation world, lists every emitter and controller for
// connection, and commits the values of its fields into the current group.
#pragma once

#include <string>

#include "editor/particle_object_settings.h"
#include "project/item_page.h"

namespace nimbrel {

class CParticleGroup;

// What the page's fields show and hold.
struct ParticleGroupFields {
    std::string name;            // "Name:"
    std::string totalParticles;  // "Total Particles:" as typed
    bool recycle = true;         // "Recycle Particles"
    uint32_t channels = 0;       // the five channel check boxes: shown, never stored
    // Filled by Fields(): the name and count fields are disabled while the group records.
    bool nameAndCountEnabled = true;
};

class CParticleGroupPage : public CItemPage {
public:
    static constexpr int kTemplate = 122;

    enum class CommitResult {
        kCommitted,
        kNoGroup,          // no active instance: nothing to commit into
        kCountOutOfRange,  // "Total Particles" is not a whole number from 1 to 4294967295
    };

    CParticleGroupPage();
    ~CParticleGroupPage() override;

    std::string GetTypeName() const override { return "Particle Group"; }
    // Names the group by the page's own rule and enters it in ParticleGroupList.
    CProjectItem* CreateInstance(std::string& name) override;
    // Lists every entry of InstanceRegistry, selected when the active group is connected to it.
    std::vector<ConnectionEntry> FillConnectionList() const override;
    // Unique renaming with plain number suffixes (the group's own name is not taken), then
    // Apply at the world's time.
    void RenameInstance(CProjectItem& item, const std::string& typedName) override;

    // The first of `proposed`, `proposed`2, `proposed`3, ... that no instance but `self` has.
    std::string GroupUniqueName(const std::string& proposed, const CProjectItem* self = nullptr) const;

    CParticleGroup* ActiveGroup() const;
    // The values the fields show for the active group (defaults without one).
    ParticleGroupFields Fields() const;
    // Stores the fields into the active group, as leaving the name field or clicking a check
    // box does: rename, count (refused below 1: the commit stops there), recycle, then Apply
    // at the world's time.
    CommitResult Commit(const ParticleGroupFields& fields);
    // Leaving "Total Particles": the commit, then, when it was stored, NM_RESET_SIMULATION.
    CommitResult CommitCountField(const ParticleGroupFields& fields);
    // After the particle object properties of the active group end: OK with the Strands type
    // turns the links channel on (another type never turns it off).
    void ParticleObjectPropertiesClosed(bool ok);

    // Where the groups make their particle object paths relative and absolute; given to
    // every group, present and future.
    void SetContentDirectorySource(ContentDirectorySource source);

protected:
    std::unique_ptr<CProjectItem> ConstructItem() override;
    // A group's particle set goes into the world instead of actors.
    void RegisterWithWorld(CProjectItem& item) override;
    void UnregisterFromWorld(CProjectItem& item) override;

private:
    // Renames without applying; sends NM_NAMES_CHANGED when the typed name differed.
    void RenameGroup(CProjectItem& item, const std::string& typedName);

    ContentDirectorySource contentDirectory_;
};

}  // namespace nimbrel
