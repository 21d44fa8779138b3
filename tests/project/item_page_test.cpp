// CItemPage and CProjectItem: unique names, renaming, connections, removal, writing.
#include <gtest/gtest.h>

#include <sstream>

#include "project/block_stream.h"
#include "project/item_page.h"
#include "project/program_lists.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::RecordingSink;

namespace {

class TestItem : public CProjectItem {
public:
    void Apply(double time) override { lastApply = time; ++applies; }
    void DisconnectAll() override { DisconnectBothSides(); }
    double lastApply = -1;
    int applies = 0;
};

class TestPage : public CItemPage {
public:
    TestPage() : CItemPage(125) {}
    std::string GetTypeName() const override { return "Gravity"; }

protected:
    std::unique_ptr<CProjectItem> ConstructItem() override { return std::make_unique<TestItem>(); }
    bool UsesInstanceRegistry() const override { return true; }
};

}  // namespace

TEST(ItemPage, UniqueNamesUseThreeWideNumberSuffixes)
{
    TestPage page;
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        std::string name = "Gravity";
        ASSERT_NE(page.CreateInstance(name), nullptr);
        names.push_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Gravity", "Gravity (  2)", "Gravity (  3)"}));
    for (auto& e : page.Instances()) EXPECT_EQ(e.object->Name(), "Gravity");
    EXPECT_NE(InstanceRegistry().FindByName("Gravity: Gravity (  2)"), nullptr);

    std::ostringstream out;
    BlockStream writer(out);
    page.WriteInstances(writer);
    const std::string text = out.str();
    const uint32_t first = page.Instances().FirstObject()->Number();
    EXPECT_NE(text.find("AddInstance \"Gravity\" " + std::to_string(first) + " \"Gravity\"\r\n{\r\n}\r\n"),
              std::string::npos)
        << text;
    page.RemoveAllInstances();
    EXPECT_EQ(InstanceRegistry().FindByName("Gravity: Gravity (  2)"), nullptr);
}

TEST(ItemPage, AFreedNumberIsTheFirstToBeTakenAgain)
{
    // Many instances of one name, then gaps made by removing and renaming: each new instance
    // takes the lowest free number, as a search from the start would give.
    TestPage page;
    const auto create = [&](const char* base) {
        std::string name = base;
        page.CreateInstance(name);
        return name;
    };
    for (int i = 0; i < 1000; ++i) create("g");
    EXPECT_EQ(create("g"), "g (1001)");
    ASSERT_TRUE(page.RemoveInstance("g ( 17)"));
    ASSERT_TRUE(page.RemoveInstance("g (  5)"));
    EXPECT_EQ(create("g"), "g (  5)");
    EXPECT_EQ(create("g"), "g ( 17)");
    EXPECT_EQ(create("g"), "g (1002)");
    page.RenameInstance(*page.FindInstance("g (  3)"), "h");
    EXPECT_EQ(create("g"), "g (  3)");
    EXPECT_EQ(create("h"), "h (  2)");
    page.RemoveAllInstances();
}

TEST(ItemPage, RenamingKeepsOwnInstanceNameAndNotifies)
{
    TestPage page;
    RecordingSink sink;
    page.SetNotificationSink(&sink);
    std::string a = "Gravity", b = "Gravity";
    page.CreateInstance(a);
    CProjectItem* second = page.CreateInstance(b);
    ASSERT_EQ(b, "Gravity (  2)");

    page.RenameInstance(*second, "Gravity (  2)");
    EXPECT_EQ(page.InstanceNameOf(*second), "Gravity (  2)");
    EXPECT_EQ(second->Name(), "Gravity (  2)");
    EXPECT_NE(InstanceRegistry().FindByName("Gravity: Gravity (  2)"), nullptr);

    page.RenameInstance(*second, "Gravity");
    EXPECT_EQ(page.InstanceNameOf(*second), "Gravity (  2)");
    page.RenameInstance(*second, "Pull");
    EXPECT_EQ(page.InstanceNameOf(*second), "Pull");
    EXPECT_EQ(InstanceRegistry().FindByObject(second)->name, "Gravity: Pull");
    EXPECT_EQ(sink.sent, (std::vector<int>{NM_NAMES_CHANGED, NM_NAMES_CHANGED, NM_NAMES_CHANGED}));
    page.RenameInstance(*second, "Pull");  // unchanged: applies, no notification
    EXPECT_EQ(sink.sent.size(), 3u);
    EXPECT_GE(static_cast<TestItem*>(second)->applies, 4);
    page.RemoveAllInstances();
}

TEST(ItemPage, RemovalDisconnectsBothSidesAndEmptyRemoveAllOnlyClearsActive)
{
    TestPage page, other;
    std::string a = "Gravity", b = "Gravity";
    CProjectItem* x = page.CreateInstance(a);
    CProjectItem* y = other.CreateInstance(b);
    page.SetActiveInstance(a);
    page.ToggleConnection(*y, true);
    page.ToggleConnection(*y, true);
    EXPECT_EQ(x->Connections().size(), 1u);
    EXPECT_TRUE(y->IsConnected(*x));
    EXPECT_TRUE(page.RemoveInstance(a));
    EXPECT_FALSE(page.RemoveInstance(a));
    EXPECT_TRUE(y->Connections().empty());
    EXPECT_EQ(page.ActiveInstance(), nullptr);

    page.RemoveAllInstances();
    EXPECT_EQ(page.ActiveInstance(), nullptr);
    other.RemoveAllInstances();
}

TEST(ProjectItem, NumbersCountUpAndReserveMovesPastLoadedOnes)
{
    TestItem a, b;
    EXPECT_EQ(b.Number(), a.Number() + 1);
    ReserveItemNumber(b.Number() + 100);
    TestItem c;
    EXPECT_EQ(c.Number(), b.Number() + 101);
    ReserveItemNumber(0);  // never moves backwards
    TestItem d;
    EXPECT_EQ(d.Number(), c.Number() + 1);
}
