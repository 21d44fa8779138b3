// CProjectItem: the base of every instance of the project (cameras, particle groups, emitters,
// controllers): its name, its connections to other items and its number in the project file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "containers/named_list.h"
#include "project/block_stream.h"

namespace nimbrel {

class BlockStream;
class CDrawable;
class CSimulationActor;
class CViewOptions;
class CViewSpec;
class CParticleGroup;
class CParticleSet;

using DrawList = CNamedList<CDrawable>;

// Flags of RegisterDrawables: whether the item is the active instance of the page shown, and
// which part of it the page's mouse target changes (drawn in the special pen, last).
inline constexpr unsigned kDrawActive = 1;
inline constexpr unsigned kDrawMoveTarget = 2;    // "Move": the position cross
inline constexpr unsigned kDrawRotateTarget = 4;  // "Rotate": the direction arrow
inline constexpr unsigned kDrawSpreadTarget = 8;  // fountain "Min/Max Spread": the cones
inline constexpr unsigned kDrawSphereTarget = 8;  // wind "Bounding Sphere": the sphere
inline constexpr unsigned kDrawSizeTarget = 16;   // "Size" or "Stretch": the shape

// Draw-list priorities of item drawables: highlighted parts last (over the rest), inactive
// items first.
inline constexpr int kDrawPriorityHighlighted = 0;
inline constexpr int kDrawPriorityActive = 5;
inline constexpr int kDrawPriorityInactive = 10;

// The program-wide item number counter: starts at 0 when the library loads, never reset.
uint32_t NextItemNumber();
// Moves the counter past `number`, so items created after a load never reuse a loaded number.
void ReserveItemNumber(uint32_t number);

class CProjectItem {
public:
    CProjectItem();
    CProjectItem(const CProjectItem&) = delete;
    CProjectItem& operator=(const CProjectItem&) = delete;

    // Copies edited settings into the actors and brings them to `time`.
    virtual void Apply(double time);
    virtual ~CProjectItem();
    // Inserts the preview drawables; returns how many were inserted.
    virtual int RegisterDrawables(DrawList& list, const CViewOptions& options, unsigned flags);
    // on: adds `item` to the connections (at the front) unless present; off: removes it.
    virtual void Connect(CProjectItem& item, bool on);
    // Drops every connection, on both sides.
    virtual void DisconnectAll();
    // Writes the item's keys at the stream's current depth.
    virtual void Write(BlockStream& stream);
    // Reads pairs until a non-zero result and returns it. Keys the item does not know and
    // values it refuses are reported through the stream's diagnostics and skipped.
    virtual int Read(BlockStream& stream);
    // The keys Read understands in the item's block (none for the base); a nested block's own
    // keys are listed by the part that reads it.
    virtual KeyList FileKeys() const;
    // One "Standard" pair per connection: own number, space, other number.
    virtual void WriteConnections(BlockStream& stream);

    // The simulation actors the page registers with the world (none for the base).
    virtual std::vector<CSimulationActor*> Actors();
    // The view this item offers as a camera source, or none.
    virtual CViewSpec* ViewSource();
    // The particle group behind this item, or none (only groups answer).
    virtual CParticleGroup* AsParticleGroup();
    // The particle set of a particle group, or none for other items.
    virtual CParticleSet* GroupParticleSet();

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    uint32_t Number() const { return number_; }
    void SetNumber(uint32_t number) { number_ = number; }
    const std::vector<CProjectItem*>& Connections() const { return connections_; }
    bool IsConnected(const CProjectItem& item) const;

protected:
    // The base list bookkeeping of Connect; returns whether the list changed.
    bool ConnectList(CProjectItem& item, bool on);
    // Disconnects both sides for every connection (the shared DisconnectAll of the types).
    void DisconnectBothSides();

private:
    std::string name_;
    std::vector<CProjectItem*> connections_;
    uint32_t number_;
};

}  // namespace nimbrel
