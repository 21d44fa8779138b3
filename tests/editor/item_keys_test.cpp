// Every item's key table: the keys an item writes are the keys it reads and lists, and what it
// writes reads back into a fresh item that writes the same text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "controller_test_support.h"
#include "editor/camera_item.h"
#include "editor/collision_item.h"
#include "editor/death_wish_item.h"
#include "editor/fountain_emitter_item.h"
#include "editor/gravity_item.h"
#include "editor/particle_group_item.h"
#include "editor/particle_shader_item.h"
#include "editor/wind_item.h"
#include "project/layout_items.h"

using namespace nimbrel;
using namespace nimbrel::test_support;

namespace {

// The keys of the lines at depth 0 (a nested block's lines are indented).
std::set<std::string> TopLevelKeys(const std::string& text)
{
    std::set<std::string> keys;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '\t' || line[0] == ' ' || line[0] == '{' || line[0] == '}') continue;
        if (line.back() == '\r') line.pop_back();
        keys.insert(line.substr(0, line.find(' ')));
    }
    return keys;
}

}  // namespace

TEST(ItemKeys, WhatAnItemWritesItReadsListsAndWritesAgain)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<CProjectItem>()> make;
    } items[] = {
        {"wind", [] { return std::make_unique<CWind>(); }},
        {"gravity", [] { return std::make_unique<CGravity>(); }},
        {"collision box", [] { return std::make_unique<CCollisionDetection>(); }},
        {"fountain", [] { return std::make_unique<CFountainEmitterItem>(); }},
        {"death wish", [] { return std::make_unique<CDeathWish>(); }},
        {"camera", [] { return std::make_unique<CCamera>(); }},
        {"particle shader", [] { return std::make_unique<CParticleShader>(); }},
        {"particle group", [] { return std::make_unique<CParticleGroup>(); }},
    };
    for (const auto& [name, make] : items) {
        SCOPED_TRACE(name);
        auto item = make();
        const std::string written = WrittenKeys(*item);
        const KeyList listed = item->FileKeys();
        std::set<std::string> expected(listed.begin(), listed.end());
        // A host item is written only when it is in the host's list, which is empty here.
        expected.erase(std::string(kParentLWItemKey));
        expected.erase("TargetLWItem");
        EXPECT_EQ(TopLevelKeys(written), expected);

        auto copy = make();
        EXPECT_EQ(ReadKeys(*copy, written), BS_END_OF_FILE);
        EXPECT_EQ(WrittenKeys(*copy), written);
    }
}
