// Helpers shared by the controller item tests: a stand-in particle group, particles brought
// to life by hand, and writing an item's keys to text and reading them back.
#pragma once

#include <sstream>
#include <string>

#include "particles/particle_set.h"
#include "project/block_stream.h"
#include "project/project_item.h"
#include "simulation/particle_test_support.h"

namespace nimbrel::test_support {

// A particle group as far as connections go: a project item with a particle set.
class TestGroup : public CProjectItem {
public:
    explicit TestGroup(uint32_t capacity = 4) { set.SetCapacity(capacity); }
    CParticleSet* GroupParticleSet() override { return &set; }
    void DisconnectAll() override { DisconnectBothSides(); }
    CParticleSet set;
};

// The item's keys as written at depth 0.
inline std::string WrittenKeys(CProjectItem& item)
{
    std::ostringstream out;
    BlockStream writer(out);
    item.Write(writer);
    return out.str();
}

// Reads `text` into the item; returns Read's result.
inline int ReadKeys(CProjectItem& item, const std::string& text)
{
    std::istringstream in(text);
    BlockStream reader(in);
    return item.Read(reader);
}

}  // namespace nimbrel::test_support
