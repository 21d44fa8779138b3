// CNamedList: priority order, re-insertion, look-ups.
#include <gtest/gtest.h>

#include <vector>

#include "containers/named_list.h"

using namespace nimbrel;

namespace {

std::vector<int> Order(const CNamedList<int>& list)
{
    std::vector<int> out;
    for (auto& e : list) out.push_back(*e.object);
    return out;
}

}  // namespace

TEST(NamedList, InsertKeepsPriorityOrderAndEqualsInInsertionOrder)
{
    int a = 1, b = 2, c = 3, d = 4, e = 5;
    CNamedList<int> list;
    list.Insert(&a, "a", 50);
    list.Insert(&b, "b", 110);
    list.Insert(&c, "c", 50);
    list.Insert(&d, "d", 90);
    list.Insert(&e, "e", 40);
    EXPECT_EQ(Order(list), (std::vector<int>{2, 4, 1, 3, 5}));
    // Re-inserting moves the object behind its equals.
    list.Insert(&a, "a", 50);
    EXPECT_EQ(Order(list), (std::vector<int>{2, 4, 3, 1, 5}));
    EXPECT_EQ(list.Count(), 5u);
    // Priorities compare as signed 8-bit values: 200 is -56.
    int f = 6;
    list.Insert(&f, "f", 200);
    EXPECT_EQ(*list.Last()->object, 6);
}

TEST(NamedList, LookUps)
{
    int a = 1, b = 2;
    CNamedList<int> list;
    list.Append(&a, "Gravity");
    list.Append(&b, "Wind");
    EXPECT_EQ(list.FindByName("gravity"), nullptr);
    EXPECT_EQ(list.FindByNameIgnoreCase("gravity")->object, &a);
    EXPECT_EQ(list.FindByObject(&b)->name, "Wind");
    EXPECT_EQ(list.EntryAt(1)->object, &b);
    EXPECT_EQ(list.EntryAt(2), nullptr);
    EXPECT_EQ(list.EntryAt(-1), nullptr);
    EXPECT_EQ(list.IndexOf(&b), 1);
    EXPECT_EQ(list.IndexOfName("Wind"), 1);
    EXPECT_EQ(list.IndexOfName("wind"), -1);
    EXPECT_EQ(list.IndexOfName(nullptr), -1);
    EXPECT_EQ(list.FirstObject(), &a);
    auto taken = list.Unlink(list.First());
    EXPECT_EQ(taken->object, &a);
    EXPECT_EQ(list.Count(), 1u);
    list.Clear();
    EXPECT_EQ(list.FirstObject(), nullptr);
    EXPECT_EQ(list.Count(), 0u);
}
