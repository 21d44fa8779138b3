// The editor's lists filled from a program list: the order of sorted and unsorted lists, the
// chosen entry, the lone "(none)" entry of an empty list, and the objects behind the entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/named_list.h"
#include "shell/list_model.h"

using namespace nimbrel;

namespace {

struct Thing {
    int id;
};

}  // namespace

TEST(ListModel, FillsInTheListsOrderAndSelectsTheChosenObject)
{
    Thing a{1}, b{2}, c{3}, d{4};
    CNamedList<Thing> source;
    source.Append(&a, "beta");
    source.Append(&b, "Alpha");
    source.Append(&c, "alpha");  // equal to "Alpha" but for case: stays behind it
    source.Append(&d, "Camera (  2)");

    struct Case {
        bool sorted;
        std::vector<std::string> texts;
        std::vector<const Thing*> objects;
    };
    for (const Case& t : {Case{true, {"Alpha", "alpha", "beta", "Camera (  2)"}, {&b, &c, &a, &d}},
                          Case{false, {"beta", "Alpha", "alpha", "Camera (  2)"}, {&a, &b, &c, &d}}}) {
        SCOPED_TRACE(t.sorted ? "sorted" : "unsorted");
        CListModelOf<Thing> list(t.sorted);
        list.Fill(source, &c);
        EXPECT_EQ(list.Texts(), t.texts);
        for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.ObjectAt(i), t.objects[static_cast<size_t>(i)]);
        EXPECT_EQ(list.SelectedObject(), &c);
        EXPECT_EQ(list.SelectedText(), "alpha");
        EXPECT_TRUE(list.Enabled());
        EXPECT_FALSE(list.ShowsNone());
    }
}

TEST(ListModel, AnEmptyListShowsNoneAloneDisabledAndStandsForNothing)
{
    Thing a{1}, stranger{9};
    CNamedList<Thing> empty, one;
    one.Append(&a, "only");
    CListModelOf<Thing> list(true);

    list.Fill(empty, &a);
    EXPECT_EQ(list.Texts(), std::vector<std::string>{CListModel::kNone});
    EXPECT_EQ(list.Selection(), 0);
    EXPECT_TRUE(list.ShowsNone());
    EXPECT_FALSE(list.Enabled());
    EXPECT_EQ(list.SelectedObject(), nullptr);
    EXPECT_EQ(list.ObjectAt(0), nullptr);
    list.SelectObject(nullptr);  // "(none)" stays what the list shows
    EXPECT_EQ(list.Selection(), 0);

    // Filled again it is enabled; an object it does not list, or none, selects nothing.
    for (const Thing* chosen : {&stranger, static_cast<Thing*>(nullptr)}) {
        list.Fill(one, chosen);
        EXPECT_TRUE(list.Enabled());
        EXPECT_EQ(list.Texts(), std::vector<std::string>{"only"});
        EXPECT_EQ(list.Selection(), -1);
        EXPECT_EQ(list.SelectedText(), "");
        EXPECT_EQ(list.SelectedObject(), nullptr);
    }
    list.SelectObject(&a);
    EXPECT_EQ(list.Selection(), 0);
    list.SelectObject(nullptr);
    EXPECT_EQ(list.Selection(), -1);
    EXPECT_EQ(list.ObjectAt(1), nullptr);
    EXPECT_EQ(list.ObjectAt(-1), nullptr);

    list.FillNone();
    EXPECT_TRUE(list.ShowsNone());
    EXPECT_EQ(list.IndexOf(&a), -1);
}
