// The death wish item and page: the project keys and the page's range check.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "editor/controller_test_support.h"
#include "editor/death_wish_page.h"
#include "particles/unit_random.h"

using namespace nimbrel;
using namespace nimbrel::test_support;



TEST(DeathWish, KeysRoundTripAndAMethodWordMustMatchExactly)
{
    CDeathWish d;
    EXPECT_EQ(WrittenKeys(d), "DeathMethod AGE 1\r\nPreDeathDuration 0\r\nProbability 1\r\n");

    d.Actor().SetMethod(kDeathByCollisionAge);
    d.Actor().SetDeathValue(0.5);
    d.Actor().SetPreDeathDuration(0.25);
    d.Actor().SetProbability(0.75);
    const std::string text = WrittenKeys(d);
    EXPECT_EQ(text, "DeathMethod COLLISIONAGE 0.5\r\nPreDeathDuration 0.25\r\nProbability 0.75\r\n");
    CDeathWish loaded;
    EXPECT_EQ(ReadKeys(loaded, "Probability 0.75\r\nOther x\r\n" + text), BS_END_OF_FILE);
    EXPECT_EQ(WrittenKeys(loaded), text);

    CDeathWish older;
    ReadKeys(older, "DeathMethod QUICKNESS 20\r\nDeathMethod age 5\r\nDeathMethod FAST 3\r\n");
    EXPECT_EQ(older.Actor().Method(), kDeathByQuickness);
    EXPECT_EQ(older.Actor().DeathValue(), 20.0);
    EXPECT_EQ(older.Actor().PreDeathDuration(), 0.0);
    EXPECT_EQ(older.Actor().Probability(), 1.0);
}

TEST(DeathWish, PageStoresMethodAndValuesAndRefusesADeathValueOutsideItsRange)
{
    CDeathWishPage page;
    std::string name = "Death Wish";
    CDeathWish* d = static_cast<CDeathWish*>(page.CreateInstance(name));
    ASSERT_NE(d, nullptr);
    page.SetActiveInstance(name);
    EXPECT_EQ(page.CheckedMethodButton(), CDeathWishPage::kAgeButton);
    page.DeathValueBox().SetValue(0.01);
    page.ProbabilityBox().SetValue(0.5);
    page.PreDeathDurationBox().SetValue(0.25);
    EXPECT_EQ(page.ClickMethod(CDeathWishPage::kTooSlowButton), CDeathWishPage::StoreResult::kStored);
    EXPECT_EQ(d->Actor().Method(), kDeathBySlowness);
    EXPECT_EQ(d->Actor().Probability(), 0.5);
    EXPECT_EQ(d->Actor().PreDeathDuration(), 0.25);

    for (double bad : {-0.001, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        page.DeathValueBox().SetValue(bad);
        EXPECT_EQ(page.ClickMethod(CDeathWishPage::kTooFastButton), CDeathWishPage::StoreResult::kDeathValueOutOfRange);
        EXPECT_EQ(d->Actor().DeathValue(), 0.01);
        EXPECT_EQ(d->Actor().Method(), kDeathBySlowness);
    }
    page.DeathValueBox().SetValue(1e308);
    EXPECT_EQ(page.LeaveField(CDeathWishPage::kDeathValueField), CDeathWishPage::StoreResult::kStored);
    EXPECT_EQ(d->Actor().Method(), kDeathByQuickness);  // the button clicked last

    page.RemoveAllInstances();
    EXPECT_FALSE(page.DeathValueBox().IsAttached());
    EXPECT_EQ(page.LeaveField(CDeathWishPage::kDeathValueField), CDeathWishPage::StoreResult::kNoInstance);
}
