// The editor's dialogs driven as a user would: viewing preferences (the data exchange, the
// "Spaces" messages, the spacing rule, the colour buttons, Continue and Escape), the project
// options on a whole editor (fields, storing and refusing, the project buttons with their file
// dialogs and questions, the browse), the particle object properties (types, child pages, file
// dialogs, the list), the Messages dialog, and every template's soundness.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "controls/colour_editor.h"
#include "editor/editor_dialog.h"
#include "editor/messages_dialog.h"
#include "editor/particle_object_dialog.h"
#include "editor/project_options_dialog.h"
#include "editor/viewing_preferences_dialog.h"
#include "editor/window_test_support.h"
#include "shell/editor_windows.h"
#include "shell/main_dialog.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/list_box.h"
#include "project/directories.h"
#include "project/project_file.h"
#include "resources/collision_page.h"
#include "resources/death_wish_page.h"
#include "resources/dialog_parts.h"
#include "resources/fountain_emitter_page.h"
#include "resources/gravity_page.h"
#include "resources/messages_dialog.h"
#include "resources/no_properties_page.h"
#include "resources/particle_group_page.h"
#include "resources/particle_object_dialog.h"
#include "resources/particle_shader_page.h"
#include "resources/project_options.h"
#include "resources/source_object_page.h"
#include "resources/source_objects_page.h"
#include "resources/viewing_preferences.h"
#include "resources/wind_page.h"

using namespace nimbrel;
using namespace nimbrel::test_support;
namespace fs = std::filesystem;

namespace {

// A context with scripted prompts, a driver and an owner window.
class DialogTest : public ::testing::Test {
protected:
    DialogTest()
    {
        ctx.SetPrompts(&prompts);
        owner.Create(ctx);
    }
    // Every scripted step ran: no dialog ended before the test was done with it.
    ~DialogTest() override { EXPECT_EQ(driver.PendingSteps(), 0u); }
    int FocusId() const { return ctx.GetFocus() ? ctx.GetFocus()->GetDlgCtrlID() : 0; }

    ScriptedPrompts prompts;
    CUiContext ctx;
    CUiDriver driver{ctx};
    CDialog owner{kHostTemplate};
};

// ---- viewing preferences ----

class ViewingPreferencesTest : public DialogTest {
protected:
    using D = CViewingPreferencesDialog;
    int Run() { return RunViewingPreferencesDialog(dialog, owner) ? kIdOk : kIdCancel; }

    CViewingPreferences prefs;
    D dialog{prefs};
};

struct SpacesCase {
    const char* typed;
    const char* message;  // null when accepted
    int stored;

    friend void PrintTo(const SpacesCase& c, std::ostream* os) { *os << "'" << c.typed << "'"; }
};

class SpacesField : public ViewingPreferencesTest, public ::testing::WithParamInterface<SpacesCase> {};

TEST_P(SpacesField, ContinueTakesOneToFiftyAndRefusesTheRestOnce)
{
    const SpacesCase& c = GetParam();
    driver.Then([&] { driver.TypeInto(D::kIdSpaces, c.typed); });
    driver.Then([&] { driver.Click(D::kIdContinue); });
    if (c.message) driver.Then([&] {
        EXPECT_EQ(FocusId(), D::kIdSpaces);
        driver.PressEscape();
    });
    EXPECT_EQ(Run(), c.message ? kIdCancel : kIdOk);
    EXPECT_EQ(prefs.GridSize(), c.stored);
    // Leaving the field refuses it; the click on "Continue" does not say it again.
    EXPECT_EQ(prompts.MessageTexts(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Values, SpacesField,
                         ::testing::Values(SpacesCase{"0", "Please enter an integer between 1 and 50.", 5},
                                           SpacesCase{"51", "Please enter an integer between 1 and 50.", 5},
                                           SpacesCase{"five", "Please enter an integer.", 5},
                                           SpacesCase{"1", nullptr, 1}, SpacesCase{"50", nullptr, 50}));

TEST_F(ViewingPreferencesTest, LeavingSpacingStoresTheWholeDialogEvenIfCancelledLater)
{
    driver.Then([&] { driver.Click(D::kIdGrid); });
    driver.Then([&] { driver.TypeInto(D::kIdSpacing, "-2"); });
    driver.Then([&] { driver.Tab(); });
    driver.Then([&] {
        EXPECT_EQ(dialog.GetDlgItemText(D::kIdSpacing), "0 m");
        driver.PressEscape();
    });
    EXPECT_EQ(Run(), kIdCancel);
    EXPECT_EQ(prefs.GridSpacing(), 0.0);
    EXPECT_EQ(prefs.Options().viewGrid, 0u);
    EXPECT_TRUE(prompts.Records().empty());
}

TEST_F(ViewingPreferencesTest, AChosenColourWaitsForContinue)
{
    const Colour chosen = MakeRGB(10, 20, 30);
    std::string presetBlue;
    driver.Then([&] { driver.Click(D::kColourButtons[CViewingPreferences::kColourDynamic]); });
    // The "Color" dialog, preset to the table's colour.
    driver.Then([&] {
        presetBlue = driver.Find(CRGBPanel::kBlueField)->GetWindowText();
        driver.TypeInto(CRGBPanel::kRedField, "10");
        driver.TypeInto(CRGBPanel::kGreenField, "20");
        driver.TypeInto(CRGBPanel::kBlueField, "30");
        driver.Tab();
        driver.Click(CColorPickDialog::kOkButton);
    });
    driver.Then([&] { driver.PressEscape(); });
    EXPECT_EQ(Run(), kIdCancel);
    EXPECT_EQ(presetBlue, "0");  // yellow
    EXPECT_EQ(prefs.TableColour(CViewingPreferences::kColourDynamic), chosen);
    EXPECT_EQ(prefs.Options().dynamicPen.colour, MakeRGB(255, 255, 0));

    // Reopened, the swatch shows it; "Continue" puts it into effect. Enter never closes.
    driver.Then([&] {
        EXPECT_EQ(dialog.Swatch(CViewingPreferences::kColourDynamic)->GetColour(), chosen);
        driver.Focus(D::kIdContinue);
        driver.PressEnter();
        EXPECT_FALSE(dialog.HasEnded());
        EXPECT_NE(FocusId(), D::kIdContinue);
    });
    driver.Then([&] { driver.Click(D::kIdContinue); });
    EXPECT_EQ(Run(), kIdOk);
    EXPECT_EQ(prefs.Options().dynamicPen.colour, chosen);
}

TEST_F(ViewingPreferencesTest, TheSpacingBoxKeepsItsUnitAcrossOpenings)
{
    driver.Then([&] { driver.TypeInto(D::kIdSpacing, "2 ft"); });
    driver.Then([&] { driver.Click(D::kIdContinue); });
    EXPECT_EQ(Run(), kIdOk);
    EXPECT_NEAR(prefs.GridSpacing(), 0.6096, 1e-12);
    std::string shown;
    driver.Then([&] {
        shown = dialog.GetDlgItemText(D::kIdSpacing);
        driver.PressEscape();
    });
    Run();
    EXPECT_EQ(shown, "2 ft");
}

// ---- project options on the editor ----

class ProjectOptionsTest : public DialogTest {
protected:
    using D = CProjectOptionsDialog;
    ProjectOptionsTest()
    {
        store.Set(Directories::kContentKey, folder.string() + "/");
        editor.ProjectOptions().outputDirectory = (folder / "out").string() + "/";
        editor.SetUp();
    }
    ~ProjectOptionsTest() override { fs::remove_all(folder); }
    int Run() { return RunProjectOptions(editor, owner); }
    std::string Field(int id) const { return ctx.ActiveModal() ? ctx.ActiveModal()->GetDlgItemText(id) : ""; }

    fs::path folder = NewTempFolder("project-options");
    SettingsStore store{folder / "settings"};
    Directories directories{store};
    CMainDialog editor{directories, &prompts};
};

TEST_F(ProjectOptionsTest, FieldsAreShownAndStoredByContinue)
{
    editor.ClickPlay();
    driver.Then([&] {
        EXPECT_FALSE(editor.Transport().Playing());
        EXPECT_EQ(Field(D::kIdOutputPath), (folder / "out").string() + "/");
        EXPECT_EQ(Field(D::kIdContentPath), folder.string() + "/");
        EXPECT_EQ(Field(D::kIdStartFrame), "0");
        EXPECT_EQ(Field(D::kIdOversampling), "1");
        EXPECT_FALSE(driver.Find(D::kIdContentPath)->IsWindowEnabled());
        driver.TypeInto(D::kIdStartFrame, "5");
        driver.TypeInto(D::kIdStopFrame, "90");
        driver.TypeInto(D::kIdOversampling, "3");
        driver.Click(D::kIdContinue);
    });
    EXPECT_EQ(Run(), kIdOk);
    EXPECT_EQ(editor.Transport().StartFrame(), 5);
    EXPECT_EQ(editor.Transport().StopFrame(), 90);
    EXPECT_EQ(editor.World().Substeps(), 3u);
    EXPECT_FALSE(editor.Transport().Playing());  // not resumed
}

TEST_F(ProjectOptionsTest, ARefusedNumberStoresNothingAndEscapeStoresNothing)
{
    driver.Then([&] {
        driver.TypeInto(D::kIdStartFrame, "7");
        driver.TypeInto(D::kIdOversampling, "0");
        driver.Click(D::kIdContinue);
    });
    driver.Then([&] {
        EXPECT_EQ(FocusId(), D::kIdOversampling);
        driver.PressEnter();  // moves on, never closes
        EXPECT_FALSE(ctx.ActiveModal()->HasEnded());
        driver.PressEscape();
    });
    EXPECT_EQ(Run(), kIdCancel);
    EXPECT_EQ(prompts.MessageTexts(), std::vector<std::string>{"Please enter an integer between 1 and 4294967295."});
    EXPECT_EQ(editor.Transport().StartFrame(), 0);
    EXPECT_EQ(editor.World().Substeps(), 1u);
}

TEST_F(ProjectOptionsTest, SaveThenLoadGoThroughTheFileDialogs)
{
    const std::string file = (folder / "demo.prj").string();
    prompts.ChooseFiles({file});
    driver.Then([&] {
        driver.TypeInto(D::kIdStopFrame, "90");
        driver.Click(D::kIdSave);  // stores the fields first
    });
    driver.Then([&] {
        ASSERT_TRUE(fs::exists(file));
        const FileDialogRequest& asked = prompts.Last()->file;
        EXPECT_TRUE(asked.save);
        EXPECT_EQ(asked.filter, kProjectFilter);
        EXPECT_EQ(asked.defaultExtension, ".prj");
        EXPECT_EQ(asked.flags, kFileOverwritePrompt | kFilePathMustExist | kFileHideReadOnly);
        prompts.ChooseFiles({file});
        driver.TypeInto(D::kIdStopFrame, "5");
        std::string name = "Gravity";
        editor.TypeTable().FindType("Gravity")->CreateInstance(name);
        driver.Click(D::kIdLoad);
    });
    driver.Then([&] {
        EXPECT_FALSE(prompts.Last()->file.save);
        EXPECT_EQ(prompts.Last()->file.fileName, "demo.prj");  // from the remembered project
        EXPECT_EQ(Field(D::kIdStopFrame), "90");
        driver.PressEscape();
    });
    Run();
    EXPECT_EQ(editor.TypeTable().InstanceCount(), 5u);
    EXPECT_EQ(editor.Transport().StopFrame(), 90);
}

TEST_F(ProjectOptionsTest, ClearProjectAsksFirst)
{
    std::string name = "Gravity";
    editor.TypeTable().FindType("Gravity")->CreateInstance(name);
    prompts.AnswerMessage(kIdCancel);
    prompts.AnswerMessage(kIdOk);
    driver.Then([&] { driver.Click(D::kIdClear); });
    driver.Then([&] {
        EXPECT_EQ(editor.TypeTable().InstanceCount(), 6u);
        driver.Click(D::kIdClear);
    });
    driver.Then([&] { driver.PressEscape(); });
    Run();
    EXPECT_EQ(prompts.MessageTexts(), (std::vector<std::string>{"Clear Project?", "Clear Project?"}));
    EXPECT_EQ(editor.TypeTable().InstanceCount(), 5u);
}

TEST_F(ProjectOptionsTest, BrowseChoosesTheOutputFolderFromWhereTheFieldPoints)
{
    fs::create_directories(folder / "elsewhere");
    prompts.ChooseFiles({(folder / "elsewhere" / "(none)").string()});
    driver.Then([&] {
        driver.TypeInto(D::kIdOutputPath, (folder / "typed").string());
        driver.TypeInto(D::kIdStartFrame, "3");
        driver.Click(D::kIdBrowseOutput);
        EXPECT_EQ(Field(D::kIdOutputPath), (folder / "elsewhere").string() + "/");
        EXPECT_EQ(Field(D::kIdStartFrame), "3");  // what was typed elsewhere stays
        driver.PressEscape();
    });
    Run();
    const FileDialogRequest& asked = prompts.Last()->file;
    EXPECT_EQ(asked.title, "Browse for Path");
    EXPECT_EQ(asked.fileName, "(none)");
    EXPECT_EQ(asked.initialFolder, (folder / "typed").string());
    EXPECT_EQ(editor.ProjectOptions().outputDirectory, (folder / "elsewhere").string() + "/");
    EXPECT_EQ(directories.EffectsDirectory(), (folder / "elsewhere").string() + "/");
}

TEST_F(ProjectOptionsTest, CreateSceneUsesTheFramesAsTyped)
{
    const std::string scene = (folder / "groups.lws").string();
    prompts.ChooseFiles({scene});
    driver.Then([&] {
        driver.TypeInto(D::kIdStopFrame, "40");
        driver.Click(D::kIdCreateScene);
        driver.PressEscape();
    });
    Run();
    std::ifstream in(scene);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("LastFrame 40"), std::string::npos);
    EXPECT_NE(text.str().find("NBGROUP"), std::string::npos);
}

TEST_F(ProjectOptionsTest, ViewHandsTheGridToTheWorldOnlyOnOk)
{
    using V = CViewingPreferencesDialog;
    editor.World().SetGridSpacing(2.0);
    CViewingPreferencesDialog dialog(editor.ViewingPreferences());
    driver.Then([&] {
        EXPECT_EQ(dialog.GetDlgItemText(V::kIdSpacing), "2 m");
        driver.TypeInto(V::kIdSpaces, "7");
        driver.PressEscape();
    });
    EXPECT_FALSE(RunViewingPreferences(editor, owner, &dialog));
    EXPECT_EQ(editor.World().GridSize(), 5u);
    driver.Then([&] {
        driver.TypeInto(V::kIdSpaces, "7");
        driver.Click(V::kIdContinue);
    });
    EXPECT_TRUE(RunViewingPreferences(editor, owner));
    EXPECT_EQ(editor.World().GridSize(), 7u);
    EXPECT_EQ(editor.World().GridSpacing(), 2.0);
}

// ---- particle object properties ----

class ParticleObjectTest : public DialogTest {
protected:
    using D = CParticleObjectDialog;
    int Run() { return dialog.DoModal(); }
    bool Shown(CDialog& page) const { return page.IsWindow() && page.IsShown(); }

    CParticleObjectSettings settings;
    D dialog{settings, "objects-folder", &owner};
};

TEST_F(ParticleObjectTest, SubObjectListRemovesTheSelectedAndContinueTakesIt)
{
    settings.type = CParticleObjectSettings::kSubObjects;
    settings.subObjectFiles = {"a.lwo", "b.lwo", "c.lwo", "d.lwo", "e.lwo"};
    driver.Then([&] {
        EXPECT_TRUE(Shown(dialog.SourceObjectsPage()));
        EXPECT_FALSE(Shown(dialog.SourceObjectPage()));
        EXPECT_EQ(dialog.GetDlgItemText(D::kIdDescription), ParticleTypeDescription(CParticleObjectSettings::kSubObjects));
        CListBox& list = *dialog.SourceObjectsPage().List();
        ASSERT_EQ(list.GetCount(), 5);
        driver.ClickListItem(list, 1);
        driver.ClickListItem(list, 3);
        driver.Click(CSourceObjectsPage::kIdRemove);
        driver.Click(D::kIdContinue);
    });
    EXPECT_EQ(Run(), kIdOk);
    EXPECT_EQ(settings.subObjectFiles, (std::vector<std::string>{"a.lwo", "c.lwo", "e.lwo"}));
}

TEST_F(ParticleObjectTest, ATypeClickStoresAtOnceAndEscapeKeepsOnlyThat)
{
    prompts.ChooseFiles({"/objects/Ball.lwo"});
    driver.Then([&] {
        driver.Click(D::kIdPolygons);
        EXPECT_EQ(settings.type, CParticleObjectSettings::kPolygons);
        EXPECT_TRUE(Shown(dialog.SourceObjectPage()));
        EXPECT_EQ(dialog.GetDlgItemText(D::kIdDescription), ParticleTypeDescription(CParticleObjectSettings::kPolygons));
        driver.Click(CSourceObjectPage::kIdBrowse);
        EXPECT_EQ(dialog.SourceObjectPage().GetDlgItemText(CSourceObjectPage::kIdFile), "/objects/Ball.lwo");
        driver.Click(D::kIdAttachPlugin);
        driver.PressEnter();  // moves on
        EXPECT_FALSE(dialog.HasEnded());
        driver.PressEscape();
    });
    EXPECT_EQ(Run(), kIdCancel);
    EXPECT_EQ(settings.type, CParticleObjectSettings::kPolygons);
    EXPECT_TRUE(settings.polygonSourceFile.empty());  // chosen after the type click
    EXPECT_TRUE(settings.attachPlugin);
    const FileDialogRequest& asked = prompts.Last()->file;
    EXPECT_EQ(asked.filter, "Objects (*.lwo)|*.lwo|All Files (*.*)|*.*||");
    EXPECT_EQ(asked.defaultExtension, ".lwo");
    EXPECT_EQ(asked.initialFolder, "objects-folder");
    EXPECT_EQ(asked.flags, kFileHideReadOnly | kFilePathMustExist);
}

TEST_F(ParticleObjectTest, AddToListTakesSeveralFilesAndADoubleClickRemovesOne)
{
    settings.type = CParticleObjectSettings::kSubObjects;
    prompts.ChooseFiles({"/o/short.lwo", "/o/a-much-longer-name.lwo"});
    driver.Then([&] {
        driver.Click(CSourceObjectsPage::kIdAdd);
        CListBox& list = *dialog.SourceObjectsPage().List();
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.GetHorizontalExtent(), ctx.TextWidth("/o/a-much-longer-name.lwo"));
        driver.DoubleClickListItem(list, 0);
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_EQ(list.GetText(0), "/o/a-much-longer-name.lwo");
        driver.Click(D::kIdContinue);
    });
    EXPECT_EQ(Run(), kIdOk);
    EXPECT_EQ(settings.subObjectFiles, std::vector<std::string>{"/o/a-much-longer-name.lwo"});
    EXPECT_TRUE(prompts.Last()->file.flags & kFileMultiSelect);
}

// ---- messages ----

TEST_F(DialogTest, MessagesShowTheLinesInOrderAndNothingWithoutLines)
{
    EXPECT_EQ(ShowMessages({}, owner), 0);
    ReportList lines;
    AddReportLine(lines, "first");
    AddReportLine(lines, "second");
    std::vector<std::string> shown;
    driver.Then([&] {
        auto& list = *dynamic_cast<CListBox*>(driver.Find(CMessagesDialog::kIdList));
        for (int i = 0; i < list.GetCount(); ++i) shown.push_back(list.GetText(i));
        driver.PressEnter();
    });
    EXPECT_EQ(ShowMessages(lines, owner), kIdOk);
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second"}));
}

// ---- templates ----

TEST(DialogTemplates, EveryTemplateIsSoundAndEverySpinHasItsField)
{
    const DialogTemplate* pages[] = {&kParticleGroupPageTemplate, &kDeathWishPageTemplate, &kGravityPageTemplate,
                                     &kParticleShaderPageTemplate, &kFountainEmitterPageTemplate,
                                     &kCollisionPageTemplate, &kWindPageTemplate};
    const DialogTemplate* dialogs[] = {&kViewingPreferencesTemplate, &kProjectOptionsTemplate,
                                       &kParticleObjectDialogTemplate, &kSourceObjectPageTemplate,
                                       &kSourceObjectsPageTemplate, &kNoPropertiesPageTemplate,
                                       &kMessagesDialogTemplate};
    std::vector<const DialogTemplate*> all(std::begin(pages), std::end(pages));
    all.insert(all.end(), std::begin(dialogs), std::end(dialogs));
    for (const DialogTemplate* t : all) {
        EXPECT_EQ(CheckDialogTemplate(*t), std::vector<std::string>{}) << t->id;
        for (const ControlTemplate& c : t->controls) {
            if (c.kind != ControlKind::kOwnerDrawButton) continue;
            const auto field = std::find_if(t->controls.begin(), t->controls.end(), [&](const ControlTemplate& f) {
                return f.id == c.id - kSpinIdOffset && f.kind == ControlKind::kEdit;
            });
            EXPECT_NE(field, t->controls.end()) << t->id << " spin " << c.id;
        }
    }
    for (const DialogTemplate* t : pages) {
        EXPECT_EQ(t->cx, 220) << t->id;
        EXPECT_EQ(t->cy, 190) << t->id;
        EXPECT_NE(std::find_if(t->controls.begin(), t->controls.end(),
                               [](const ControlTemplate& c) { return c.id == 1029; }),
                  t->controls.end())
            << t->id << " has no Name field";
    }
}

}  // namespace
