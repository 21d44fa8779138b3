// The prompts as real dialogs, answered by the test driver as a user would: message boxes with
// their buttons, keys and icons, the file dialog's folders, filters, default extension,
// overwrite question and must-exist rules, the folder browse, and the filter strings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/gfx/font.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_box.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_driver.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_prompts.h"
#include "support/golden.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

class PromptsFixture : public ::testing::Test {
protected:
    PromptsFixture()
    {
        static std::atomic<unsigned> counter{0};
        folder = fs::temp_directory_path() / ("nimbrel-prompts-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(folder);
        fs::create_directories(folder / "sub");
        for (const char* name : {"a.prj", "b.prj", "notes.txt"}) std::ofstream(folder / name) << "x";
    }
    ~PromptsFixture() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // The text of the message box that is up.
    std::string BoxText() const
    {
        CWnd* box = ctx.ActiveWindow();
        CWnd* text = box ? box->GetDlgItem(CWindowPrompts::kIdMessageText) : nullptr;
        return text ? text->GetWindowText() : std::string();
    }
    FileDialogRequest Request(bool save)
    {
        FileDialogRequest r;
        r.save = save;
        r.filter = "Projects (*.prj)|*.prj|All Files (*.*)|*.*||";
        r.defaultExtension = ".prj";
        r.initialFolder = folder.string();
        r.flags = save ? (kFileOverwritePrompt | kFilePathMustExist) : (kFileMustExist | kFilePathMustExist);
        return r;
    }
    CListBox& Files() { return *static_cast<CListBox*>(driver.Find(CWindowPrompts::kIdFiles)); }
    CListBox& Folders() { return *static_cast<CListBox*>(driver.Find(CWindowPrompts::kIdFolders)); }

    fs::path folder;
    CUiContext ctx;
    CUiDriver driver{ctx};
    CWindowPrompts prompts{ctx};
};

TEST_F(PromptsFixture, MessageBoxesAnswerWithTheirButtonsAndKeys)
{
    struct Case {
        MessageButtons buttons;
        std::function<void(CUiDriver&)> act;
        int answer;
    } cases[] = {
        {MessageButtons::kOk, [](CUiDriver& d) { d.PressEnter(); }, kIdOk},
        {MessageButtons::kOk, [](CUiDriver& d) { d.PressEscape(); }, kIdOk},
        {MessageButtons::kOkCancel, [](CUiDriver& d) { d.PressEscape(); }, kIdCancel},
        {MessageButtons::kOkCancel, [](CUiDriver& d) { d.Click(kIdOk); }, kIdOk},
        {MessageButtons::kYesNo, [](CUiDriver& d) { d.PressEnter(); }, kIdYes},  // Yes is the default
        {MessageButtons::kYesNo, [](CUiDriver& d) { d.Click(kIdNo); }, kIdNo},
        // Escape cannot decline a Yes/No question; only a button answers it.
        {MessageButtons::kYesNo, [](CUiDriver& d) { d.PressEscape(); d.Then([&d] { d.Click(kIdNo); }); }, kIdNo},
    };
    for (const Case& c : cases) {
        std::string shown;
        driver.Then([&] {
            shown = BoxText();
            c.act(driver);
        });
        EXPECT_EQ(prompts.MessageBox("Question?", "Caption", c.buttons), c.answer);
        EXPECT_EQ(shown, "Question?");
        EXPECT_EQ(driver.PendingSteps(), 0u);
    }
    // Without anyone to answer, a box gives the declining answer.
    EXPECT_EQ(prompts.MessageBox("Nobody", "Caption", MessageButtons::kYesNo), kIdNo);
}

TEST_F(PromptsFixture, IconsFollowTheButtonsAndTheCaption)
{
    EXPECT_EQ(IconFor("Nimbrel Create", MessageButtons::kOk), MessageIcon::kInformation);
    EXPECT_EQ(IconFor("Nimbrel Create", MessageButtons::kYesNo), MessageIcon::kQuestion);
    EXPECT_EQ(IconFor("Request", MessageButtons::kOkCancel), MessageIcon::kQuestion);
    EXPECT_EQ(IconFor("Validation Error", MessageButtons::kOk), MessageIcon::kError);
    EXPECT_EQ(IconFor("Warning", MessageButtons::kOk), MessageIcon::kWarning);
}

TEST_F(PromptsFixture, AQuestionBoxMatchesItsGolden)
{
    ctx.SetFont(std::make_shared<CFont>());
    CImage picture;
    driver.Then([&] {
        PaintWindowTree(*ctx.ActiveWindow(), picture);
        driver.PressEnter();
    });
    prompts.MessageBox("Are you sure you want to record over existing .NBM files for current particle groups?",
                       "Nimbrel Create", MessageButtons::kYesNo);
    EXPECT_TRUE(test::MatchesGolden(picture, "question_box"));
}

TEST_F(PromptsFixture, OpenListsFoldersAndFilteredFilesAndChoosesOne)
{
    std::vector<std::string> folders, files;
    std::vector<std::string> paths;
    driver.Then([&] {
        for (int i = 0; i < Folders().GetCount(); ++i) folders.push_back(Folders().GetText(i));
        for (int i = 0; i < Files().GetCount(); ++i) files.push_back(Files().GetText(i));
        driver.ClickListItem(Files(), 1);
        driver.PressEnter();
    });
    ASSERT_TRUE(prompts.FileDialog(Request(false), paths));
    EXPECT_EQ(folders, (std::vector<std::string>{"..", "sub"}));
    EXPECT_EQ(files, (std::vector<std::string>{"a.prj", "b.prj"}));
    EXPECT_EQ(paths, std::vector<std::string>{(folder / "b.prj").generic_string()});
}

TEST_F(PromptsFixture, TheFilterChoiceAndFoldersChangeTheLists)
{
    std::vector<std::string> paths;
    int allFiles = 0;
    std::string shownFolder;
    driver.Then([&] {
        auto& types = *static_cast<CComboBox*>(driver.Find(CWindowPrompts::kIdFileType));
        driver.SelectComboItem(types, 1);  // All Files
        allFiles = Files().GetCount();
        driver.DoubleClickListItem(Folders(), Folders().FindStringExact(-1, "sub"));
        shownFolder = driver.Find(CWindowPrompts::kIdFolderText)->GetWindowText();
        driver.PressEscape();
    });
    EXPECT_FALSE(prompts.FileDialog(Request(false), paths));
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(allFiles, 3);
    EXPECT_EQ(shownFolder, (folder / "sub").generic_string());
}

TEST_F(PromptsFixture, OpenRefusesAMissingFileAndSaveAsksBeforeReplacing)
{
    std::vector<std::string> paths;
    std::vector<std::string> texts;
    // Open: a file that is not there is refused with a message; the dialog stays.
    driver.Then([&] { driver.TypeInto(CWindowPrompts::kIdFileName, "missing"); driver.PressEnter(); });
    driver.Then([&] { texts.push_back(BoxText()); driver.PressEnter(); });
    driver.Then([&] { driver.PressEscape(); });
    EXPECT_FALSE(prompts.FileDialog(Request(false), paths));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("File not found."), std::string::npos);
    EXPECT_NE(texts[0].find("missing.prj"), std::string::npos);  // the default extension was added

    // Save over a file: No keeps the dialog, Yes takes the file.
    texts.clear();
    driver.Then([&] { driver.TypeInto(CWindowPrompts::kIdFileName, "a"); driver.PressEnter(); });
    driver.Then([&] { texts.push_back(BoxText()); driver.Click(kIdNo); });
    driver.Then([&] { driver.PressEnter(); });
    driver.Then([&] { texts.push_back(BoxText()); driver.Click(kIdYes); });
    ASSERT_TRUE(prompts.FileDialog(Request(true), paths));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("already exists."), std::string::npos);
    EXPECT_EQ(paths, std::vector<std::string>{(folder / "a.prj").generic_string()});

    // Save into a folder that does not exist is refused.
    texts.clear();
    driver.Then([&] { driver.TypeInto(CWindowPrompts::kIdFileName, "nowhere/x.prj"); driver.PressEnter(); });
    driver.Then([&] { texts.push_back(BoxText()); driver.PressEnter(); });
    driver.Then([&] { driver.PressEscape(); });
    EXPECT_FALSE(prompts.FileDialog(Request(true), paths));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Path does not exist."), std::string::npos);
}

TEST_F(PromptsFixture, AFolderBrowseReturnsThePlaceholderInTheChosenFolder)
{
    FileDialogRequest r;
    r.title = "Browse for Path";
    r.fileName = "(none)";
    r.initialFolder = folder.string();
    std::vector<std::string> paths;
    std::string caption;
    driver.Then([&] {
        caption = ctx.ActiveWindow()->GetWindowText();
        driver.DoubleClickListItem(Folders(), Folders().FindStringExact(-1, "sub"));
        driver.Focus(CWindowPrompts::kIdFileName);
        driver.PressEnter();
    });
    ASSERT_TRUE(prompts.FileDialog(r, paths));
    EXPECT_EQ(caption, "Browse for Path");
    EXPECT_EQ(paths, std::vector<std::string>{(folder / "sub" / "(none)").generic_string()});
}

TEST(FileFilters, ParseAndMatch)
{
    const auto filters = ParseFileFilter("Scenes (*.lws)|*.lws|Pictures|*.png;*.PPM|All Files (*.*)|*.*||");
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].description, "Scenes (*.lws)");
    EXPECT_EQ(filters[1].patterns, (std::vector<std::string>{"*.png", "*.PPM"}));
    EXPECT_EQ(filters[2].patterns, std::vector<std::string>{"*"});
    EXPECT_TRUE(ParseFileFilter("").empty());
    struct {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"scene.lws", "*.lws", true}, {"SCENE.LWS", "*.lws", true}, {"scene.lwsx", "*.lws", false},
        {"a.b.c", "*.c", true},       {"abc", "a?c", true},         {"ac", "a?c", false},
        {"", "*", true},              {"x", "", false},             {"aaa", "*a*a*a*", true},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

}  // namespace
