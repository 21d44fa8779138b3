// CProjectItem base behaviour and the program-wide number counter.
#include "project/project_item.h"

#include <algorithm>

#include "project/block_stream.h"

namespace nimbrel {

namespace {
uint32_t g_itemCounter = 0;
}

uint32_t NextItemNumber() { return g_itemCounter++; }

void ReserveItemNumber(uint32_t number)
{
    if (number != UINT32_MAX && g_itemCounter <= number) g_itemCounter = number + 1;
}

CProjectItem::CProjectItem() : number_(NextItemNumber()) {}

CProjectItem::~CProjectItem() = default;

void CProjectItem::Apply(double) {}

int CProjectItem::RegisterDrawables(DrawList&, const CViewOptions&, unsigned) { return 0; }

bool CProjectItem::ConnectList(CProjectItem& item, bool on)
{
    auto it = std::find(connections_.begin(), connections_.end(), &item);
    if (on) {
        if (it != connections_.end()) return false;
        connections_.insert(connections_.begin(), &item);
        return true;
    }
    if (it == connections_.end()) return false;
    connections_.erase(it);
    return true;
}

void CProjectItem::Connect(CProjectItem& item, bool on) { ConnectList(item, on); }

void CProjectItem::DisconnectAll() { connections_.clear(); }

void CProjectItem::DisconnectBothSides()
{
    while (!connections_.empty()) {
        CProjectItem* other = connections_.front();
        const size_t before = connections_.size();
        Connect(*other, false);
        other->Connect(*this, false);
        // A type whose Connect ignored the call must not make this loop endless.
        if (connections_.size() == before && !connections_.empty() && connections_.front() == other)
            connections_.erase(connections_.begin());
    }
}

void CProjectItem::Write(BlockStream&) {}

int CProjectItem::Read(BlockStream& stream)
{
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value, FileKeys())) == BS_OK) {
    }
    return rc;
}

KeyList CProjectItem::FileKeys() const { return {}; }

void CProjectItem::WriteConnections(BlockStream& stream)
{
    // Oldest first: the reader connects in file order and each new connection goes to the
    // front, so a loaded project gets back the same lists, and its actors the same order of
    // affected sets (and random draws), as the project that was saved.
    for (auto it = connections_.rbegin(); it != connections_.rend(); ++it)
        stream.WritePair("Standard", std::to_string(number_) + " " + std::to_string((*it)->Number()));
}

std::vector<CSimulationActor*> CProjectItem::Actors() { return {}; }
CViewSpec* CProjectItem::ViewSource() { return nullptr; }
CParticleGroup* CProjectItem::AsParticleGroup() { return nullptr; }
CParticleSet* CProjectItem::GroupParticleSet() { return nullptr; }

bool CProjectItem::IsConnected(const CProjectItem& item) const
{
    return std::find(connections_.begin(), connections_.end(), &item) != connections_.end();
}

}  // namespace nimbrel
