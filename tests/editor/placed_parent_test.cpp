// Riding a host item: the fountain, the wind and the collision box take a parent from the
// host's scene through their page's "Parent:" list, follow it, and keep it in the project file
// as "ParentLWItem" (absent when there is none, so older files load unchanged).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "editor/collision_page.h"
#include "editor/fountain_emitter_page.h"
#include "editor/wind_page.h"
#include "platform/layout/stand_in_host.h"
#include "project/block_stream.h"
#include "project/layout_items.h"
#include "simulation/positioned_actor.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::RecordingSink;
using nimbrel::test::ExpectNear;

namespace {

std::string Written(CProjectItem& item)
{
    std::ostringstream out;
    BlockStream writer(out);
    item.Write(writer);
    return out.str();
}

int ReadInto(CProjectItem& item, const std::string& text)
{
    std::istringstream in(text);
    BlockStream reader(in);
    return item.Read(reader);
}

// The world placement of the item's actor after an Apply at `time`.
const CPositionedActor& ActorOf(CProjectItem& item)
{
    return *dynamic_cast<CPositionedActor*>(item.Actors().front());
}

template <class Page>
class PlacedParentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.Install();
        ship = host.AddItem(NB_ITEM_OBJECT, "Ship");
        lamp = host.AddItem(NB_ITEM_LIGHT, "Lamp");
        host.SetKey(ship, 0.0, {5.0, 0.0, 0.0}, {0.0, 0.0, 0.0});
        FillLayoutItemList();
    }
    void TearDown() override
    {
        page.RemoveAllInstances();
        EmptyLayoutItemList();
        host.Uninstall();
    }

    CStandInHost host;
    HostItemID ship = nullptr;
    HostItemID lamp = nullptr;
    Page page;
};

using PlacedPages = ::testing::Types<CFountainPage, CWindPage, CCollisionDetectionPage>;
TYPED_TEST_SUITE(PlacedParentTest, PlacedPages);

}  // namespace

TYPED_TEST(PlacedParentTest, ParentListRidesTheChosenHostItem)
{
    RecordingSink sink;
    this->page.SetNotificationSink(&sink);
    this->page.FillHostLists();
    const auto& rows = this->page.HostChoices();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "(none)");
    EXPECT_EQ(rows[1].name, "Ship");
    EXPECT_EQ(rows[2].item, this->lamp);

    std::string name = "Placed";
    auto* item = dynamic_cast<CPlacedControllerItem*>(this->page.CreateInstance(name));
    ASSERT_NE(item, nullptr);
    this->page.SetActiveInstance(name);
    EXPECT_EQ(this->page.ParentSelection(), 0);

    sink.sent.clear();
    this->page.SelectParentRow(1);
    this->page.SelectParentRow(7);  // no such row: ignored
    EXPECT_EQ(item->Parent(), this->ship);
    EXPECT_EQ(sink.sent, std::vector<int>{NM_ITEM_CHANGED});
    // Riding the ship: the actor sits where the ship is.
    ExpectNear(ActorOf(*item).WorldPosition(), {5.0, 0.0, 0.0});

    this->page.SetActiveInstance("");
    EXPECT_EQ(this->page.ParentSelection(), 0);
    this->page.SetActiveInstance(name);
    EXPECT_EQ(this->page.ParentSelection(), 1);

    this->page.SelectParentRow(0);
    EXPECT_EQ(item->Parent(), nullptr);
    ExpectNear(ActorOf(*item).WorldPosition(), {0.0, 0.0, 0.0});
}

TYPED_TEST(PlacedParentTest, ParentKeyIsWrittenOnlyWhenThereIsOneAndReadBack)
{
    std::string name = "Placed";
    auto* item = dynamic_cast<CPlacedControllerItem*>(this->page.CreateInstance(name));
    ASSERT_NE(item, nullptr);
    const std::string without = Written(*item);
    EXPECT_EQ(without.find("ParentLWItem"), std::string::npos);

    item->SetParent(this->lamp);
    const std::string with = Written(*item);
    EXPECT_EQ(with, without + "ParentLWItem " + std::to_string(NB_ITEM_LIGHT) + " \"Lamp\"\r\n");

    std::string other = "Other";
    auto* copy = dynamic_cast<CPlacedControllerItem*>(this->page.CreateInstance(other));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ReadInto(*copy, with), BS_END_OF_FILE);
    EXPECT_EQ(copy->Parent(), this->lamp);
    EXPECT_EQ(Written(*copy), with);

    // A file without the key (as written before parents existed) leaves the item unparented;
    // a parent the scene does not have is dropped.
    std::string third = "Third";
    auto* plain = dynamic_cast<CPlacedControllerItem*>(this->page.CreateInstance(third));
    EXPECT_EQ(ReadInto(*plain, without), BS_END_OF_FILE);
    EXPECT_EQ(plain->Parent(), nullptr);
    EXPECT_EQ(ReadInto(*plain, "ParentLWItem 1 \"Nowhere\"\r\n"), BS_END_OF_FILE);
    EXPECT_EQ(plain->Parent(), nullptr);
}
