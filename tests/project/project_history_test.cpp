// Project history: undo and redo over project texts, the modified state against the saved
// text, and the step and byte limits.
#include <gtest/gtest.h>

#include <string>

#include "project/project_history.h"

using namespace nimbrel;

TEST(ProjectHistory, UndoAndRedoWalkTheRecordedTextsAndANewChangeDropsTheRedoSteps)
{
    CProjectHistory history;
    history.Reset("A");
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.Undo(), nullptr);
    EXPECT_FALSE(history.Record("A")) << "a change that changed nothing is no step";
    EXPECT_TRUE(history.Record("B"));
    EXPECT_TRUE(history.Record("C"));

    ASSERT_NE(history.Undo(), nullptr);
    EXPECT_EQ(history.Current(), "B");
    EXPECT_EQ(history.Undo()->text, "A");
    EXPECT_EQ(history.Undo(), nullptr);
    EXPECT_EQ(history.Redo()->text, "B");
    EXPECT_TRUE(history.CanRedo());

    EXPECT_TRUE(history.Record("D"));
    EXPECT_FALSE(history.CanRedo()) << "C is gone";
    EXPECT_EQ(history.Undo()->text, "B");
    EXPECT_EQ(history.Redo()->text, "D");
    EXPECT_EQ(history.Redo(), nullptr);

    // The same text under another label (a save under a new name) is a step of its own.
    EXPECT_TRUE(history.Record("D", "d.prj"));
    EXPECT_EQ(history.CurrentLabel(), "d.prj");
    EXPECT_EQ(history.Undo()->label, "");
}

TEST(ProjectHistory, ModifiedComparesWithTheSavedText)
{
    struct Step {
        const char* action;  // "record X", "undo", "redo", "save"
        bool modified;
    };
    const Step steps[] = {
        {"record B", true}, {"undo", false}, {"redo", true}, {"save", false},
        {"record C", true}, {"undo", false}, {"undo", true}, {"record B", false},
    };
    CProjectHistory history;
    history.Reset("A");
    EXPECT_FALSE(history.Modified());
    for (const Step& step : steps) {
        const std::string action = step.action;
        if (action.rfind("record ", 0) == 0) history.Record(action.substr(7));
        else if (action == "undo") history.Undo();
        else if (action == "redo") history.Redo();
        else history.MarkSaved();
        EXPECT_EQ(history.Modified(), step.modified) << action << " leaves " << history.Current();
    }
}

TEST(ProjectHistory, OldestStepsGoBeyondTheStepAndByteLimits)
{
    CProjectHistory bySteps(100);
    bySteps.Reset("0");
    for (int i = 1; i <= 1000; ++i) bySteps.Record(std::to_string(i));
    EXPECT_EQ(bySteps.StepCount(), 100u);
    int undone = 0;
    while (bySteps.Undo()) ++undone;
    EXPECT_EQ(undone, 99);
    EXPECT_EQ(bySteps.Current(), "901");
    EXPECT_TRUE(bySteps.Modified()) << "the saved state was dropped, not forgotten";

    CProjectHistory byBytes(1000, 10'000);
    byBytes.Reset(std::string(1000, 'a'));
    for (int i = 0; i < 50; ++i) byBytes.Record(std::string(1000, static_cast<char>('b' + i % 20)) + std::to_string(i));
    EXPECT_LE(byBytes.Bytes(), 10'000u);
    EXPECT_GE(byBytes.StepCount(), 9u);
    // One state larger than the budget still stays: it is the project.
    byBytes.Record(std::string(20'000, 'z'));
    EXPECT_EQ(byBytes.StepCount(), 1u);
    EXPECT_EQ(byBytes.Current().size(), 20'000u);
}
