// LayoutItemList filled from the host, FindLayoutItem, and the project file form of a parent.
#include "project/layout_items.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/layout/stand_in_host.h"
#include "project/block_stream.h"

namespace nimbrel {
namespace {

class LayoutItemsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera = host.AddItem(NB_ITEM_CAMERA, "Camera");
        ball = host.AddItem(NB_ITEM_OBJECT, "Ball");
        light = host.AddItem(NB_ITEM_LIGHT, "Key Light");
        sameName = host.AddItem(NB_ITEM_OBJECT, "KEY LIGHT");
        host.Install();
        FillLayoutItemList();
    }
    void TearDown() override { EmptyLayoutItemList(); }

    CStandInHost host;
    HostItemID camera, ball, light, sameName;
};

TEST_F(LayoutItemsTest, FilledByTypeThenHostOrder)
{
    ASSERT_EQ(LayoutItemList.Count(), 4u);
    EXPECT_EQ(LayoutItemList.ObjectAt(0), ball);
    EXPECT_EQ(LayoutItemList.ObjectAt(1), sameName);
    EXPECT_EQ(LayoutItemList.ObjectAt(2), light);
    EXPECT_EQ(LayoutItemList.ObjectAt(3), camera);
    EXPECT_EQ(LayoutItemList.EntryAt(2)->name, "Key Light");
}

TEST_F(LayoutItemsTest, FindIgnoresCaseAndChecksType)
{
    EXPECT_EQ(FindLayoutItem("key light", NB_ITEM_LIGHT), light);
    EXPECT_EQ(FindLayoutItem("key light", NB_ITEM_OBJECT), sameName);
    EXPECT_EQ(FindLayoutItem("ball", NB_ITEM_LIGHT), nullptr);
    EXPECT_EQ(FindLayoutItem("camera", NB_ITEM_CAMERA), camera);
    EXPECT_EQ(FindLayoutItem("Nothing", NB_ITEM_OBJECT), nullptr);
    EmptyLayoutItemList();
    EXPECT_EQ(FindLayoutItem("Ball", NB_ITEM_OBJECT), nullptr);
}

TEST_F(LayoutItemsTest, ParentFormIsWrittenOnlyForListedItemsAndReadBack)
{
    const HostItemID unlisted = host.AddItem(NB_ITEM_OBJECT, "Added Later");
    std::ostringstream out;
    {
        BlockStream bs(out);
        EXPECT_TRUE(WriteLayoutItemRef(bs, kParentLWItemKey, light));
        EXPECT_FALSE(WriteLayoutItemRef(bs, kParentLWItemKey, unlisted));
        EXPECT_FALSE(WriteLayoutItemRef(bs, kParentLWItemKey, nullptr));
    }
    EXPECT_EQ(out.str(), "ParentLWItem 1 \"Key Light\"\r\n");

    std::istringstream in(out.str());
    BlockStream reader(in);
    std::string key, value;
    ASSERT_EQ(reader.ReadPair(key, value), BS_OK);
    EXPECT_EQ(ReadLayoutItemRef(value), light);

    struct Case {
        const char* value;
        HostItemID expected;
    };
    const Case cases[] = {
        {"0   \"ball\"  ", ball},
        {"2 Camera", camera},
        {"1 \"Ball\"", nullptr},  // wrong type
        {"0 \"Gone\"", nullptr},
        {"\"Ball\"", nullptr},    // no type
        {"", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadLayoutItemRef(c.value), c.expected) << c.value;

    // A loader's key: a value naming no item of the scene is reported.
    std::vector<LoadDiagnostic> diagnostics;
    reader.SetDiagnostics(&diagnostics);
    EXPECT_EQ(ReadLayoutItemRef(reader, kParentLWItemKey, "0 \"Gone\""), nullptr);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].text, "value \"0 \"Gone\"\" of ParentLWItem refused (expected the type and the quoted name "
                                   "of an item of the host's scene)");
}

TEST_F(LayoutItemsTest, ANameWithAQuoteAtItsEndCannotBeStored)
{
    const HostItemID odd = host.AddItem(NB_ITEM_OBJECT, "Odd\"");
    FillLayoutItemList();
    std::ostringstream out;
    BlockStream bs(out);
    WriteLayoutItemRef(bs, kParentLWItemKey, ball);
    EXPECT_EQ(bs.StoreProblem(), "");
    WriteLayoutItemRef(bs, kParentLWItemKey, odd);
    EXPECT_EQ(bs.StoreProblem(),
              "the host item \"Odd\"\" named by ParentLWItem begins or ends with a double quote, which a project file "
              "cannot store");
}

}  // namespace
}  // namespace nimbrel
