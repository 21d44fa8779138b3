// The item pages and the editor's dialogs in the editor's own window, driven as a user would:
// each type shows its page bound to its active instance and a typed value reaches the item;
// the pages follow Create, Remove, renames and recording; the tab order runs from the page
// area into the page; "Project..." and "View..." open and close; the particle group's
// "Properties..." and "Create Object Now"; the shader page's key bar and "Edit Color Path...";
// the pixels of named controls and one golden picture per page.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "controls/colour_key_bar.h"
#include "controls/colour_path_editor.h"
#include "editor/camera_item.h"
#include "editor/camera_page.h"
#include "editor/collision_item.h"
#include "editor/death_wish_item.h"
#include "editor/fountain_emitter_item.h"
#include "editor/gravity_item.h"
#include "editor/particle_group_item.h"
#include "editor/messages_dialog.h"
#include "editor/particle_group_page_window.h"
#include "editor/particle_object_dialog.h"
#include "editor/particle_shader_item.h"
#include "editor/particle_shader_page.h"
#include "editor/particle_shader_page_window.h"
#include "editor/project_options_dialog.h"
#include "editor/viewing_preferences_dialog.h"
#include "editor/wind_item.h"
#include "editor/window_test_support.h"
#include "shell/main_dialog.h"
#include "shell/main_window.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/list_box.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_driver.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_prompts.h"
#include "support/golden.h"
#include "main_window_fixture.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

class PagesInTheWindow : public test::MainWindowFixture {
protected:
    ~PagesInTheWindow() override { EXPECT_EQ(driver.PendingSteps(), 0u); }

    // Chooses the type in "Item Type" and, when it has no instance yet, clicks "Create".
    CPageWindow& Show(const std::string& type)
    {
        auto& types = *window.Item<CComboBox>(CMainDialog::kIdItemType);
        EXPECT_TRUE(driver.SelectComboItem(types, type)) << type;
        if (!editor.CurrentPage()->ActiveInstance()) driver.Click(CMainDialog::kIdCreate);
        return *window.PageWindow(type);
    }
    // Page controls share ids with the main dialog's: found through their page.
    CWnd& In(const std::string& type, int id) { return *window.PageWindow(type)->GetDlgItem(id); }
    template <typename T>
    T& Active()
    {
        return dynamic_cast<T&>(*editor.CurrentPage()->ActiveInstance());
    }
    int ShownPages()
    {
        int shown = 0;
        for (auto& entry : editor.TypeTable().Pages())
            if (window.PageWindow(entry.name)->IsShown()) ++shown;
        return shown;
    }
};

// ---- every page, typed into ----

struct TypedCase {
    const char* type;
    int field;
    const char* typed;
    std::function<double(CProjectItem&)> value;
    double expected;
    bool redraws;  // the field's value is drawn in the preview

    friend void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.type << " " << c.field; }
};

class EveryPageTyped : public PagesInTheWindow, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(EveryPageTyped, ShowsItsPageBoundToTheActiveInstanceAndTheValueReachesTheItem)
{
    const TypedCase& c = GetParam();
    CPageWindow& page = Show(c.type);
    EXPECT_TRUE(page.IsShown());
    EXPECT_EQ(ShownPages(), 1);
    EXPECT_EQ(page.GetDlgItemText(CPageWindow::kIdName), editor.CurrentPage()->ActiveInstance()->Name());
    const unsigned refreshes = editor.Preview().RefreshCount();
    ASSERT_TRUE(driver.TypeInto(In(c.type, c.field), c.typed));
    driver.Tab();
    EXPECT_NEAR(c.value(*editor.CurrentPage()->ActiveInstance()), c.expected, 1e-12);
    EXPECT_EQ(editor.Preview().RefreshCount() > refreshes, c.redraws);
}

INSTANTIATE_TEST_SUITE_P(
    EightTypes, EveryPageTyped,
    ::testing::Values(
        TypedCase{"Camera", 1184, "2.5", [](CProjectItem& i) { return dynamic_cast<CCamera&>(i).Position().x; }, 2.5, true},
        TypedCase{"Particle Group", CParticleGroupPageWindow::kIdTotalParticles, "250",
                  [](CProjectItem& i) { return double(dynamic_cast<CParticleGroup&>(i).Particles().Capacity()); }, 250,
                  true},
        TypedCase{"Collision Detection", 1049, "50",
                  [](CProjectItem& i) { return dynamic_cast<CCollisionDetection&>(i).Box().Elasticity(); }, 0.5, false},
        TypedCase{"Death Wish", 1035, "25",
                  [](CProjectItem& i) { return dynamic_cast<CDeathWish&>(i).Actor().Probability(); }, 0.25, false},
        TypedCase{"Fountain Emitter", 1184, "3",
                  [](CProjectItem& i) { return dynamic_cast<CFountainEmitterItem&>(i).Position().x; }, 3.0, true},
        TypedCase{"Gravity", 1041, "-3", [](CProjectItem& i) { return dynamic_cast<CGravity&>(i).Strength(); }, -3.0,
                  false},
        TypedCase{"Particle Shader", 1075, "2",
                  [](CProjectItem& i) { return dynamic_cast<CParticleShader&>(i).Shading().Duration(); }, 2.0, true},
        TypedCase{"Wind", 1184, "1", [](CProjectItem& i) { return dynamic_cast<CWind&>(i).Position().x; }, 1.0, true}));

// ---- what the shown page follows ----

TEST_F(PagesInTheWindow, EveryNameFieldShowsTheNameAsListed)
{
    for (auto& entry : editor.TypeTable().Pages()) {
        SCOPED_TRACE(entry.name);
        CPageWindow& page = Show(entry.name);
        driver.Click(CMainDialog::kIdCreate);
        driver.Click(CMainDialog::kIdCreate);  // a second one of the type's name: a listed name of its own
        const std::string listed = window.Item<CComboBox>(CMainDialog::kIdActiveInstance)->GetWindowText();
        EXPECT_NE(listed, entry.name);
        EXPECT_EQ(page.GetDlgItemText(CPageWindow::kIdName), listed);
    }
}

TEST_F(PagesInTheWindow, ThePageFollowsCreateTheActiveInstanceAndRemove)
{
    CPageWindow& page = Show("Gravity");
    driver.Click(CMainDialog::kIdCreate);
    EXPECT_EQ(page.GetDlgItemText(CPageWindow::kIdName), "Gravity (  2)");  // the name as listed
    EXPECT_EQ(page.Page().ActiveInstance(), page.Page().FindInstance("Gravity (  2)"));
    ASSERT_TRUE(driver.TypeInto(In("Gravity", 1041), "7"));
    driver.Tab();
    ASSERT_TRUE(driver.SelectComboItem(*window.Item<CComboBox>(CMainDialog::kIdActiveInstance), "Gravity"));
    EXPECT_EQ(page.GetDlgItemText(1041), "9.81 m/s*s");
    driver.Click(CMainDialog::kIdRemove);
    EXPECT_EQ(page.GetDlgItemText(1041), "7 m/s*s");
    driver.Click(CMainDialog::kIdRemove);
    EXPECT_FALSE(In("Gravity", 1041).IsWindowEnabled());
    EXPECT_EQ(page.GetDlgItemText(CPageWindow::kIdName), "");
}

TEST_F(PagesInTheWindow, ARenamedGroupIsShownOnTheOtherPages)
{
    Show("Particle Group");
    ASSERT_TRUE(driver.TypeInto(In("Particle Group", CPageWindow::kIdName), "Sparks"));
    driver.Tab();
    EXPECT_EQ(window.Item<CComboBox>(CMainDialog::kIdActiveInstance)->GetWindowText(), "Sparks");
    Show("Death Wish");
    auto& affected = dynamic_cast<CListBox&>(In("Death Wish", CPageWindow::kIdAffected));
    ASSERT_EQ(affected.GetCount(), 1);
    EXPECT_EQ(affected.GetText(0), "Sparks");
}

TEST_F(PagesInTheWindow, TheGroupsNameAndCountWaitWhileItRecords)
{
    Show("Particle Group");
    driver.Click(CMainDialog::kIdRecord);
    driver.Click(CMainDialog::kIdStep);
    EXPECT_FALSE(In("Particle Group", CPageWindow::kIdName).IsWindowEnabled());
    EXPECT_FALSE(In("Particle Group", CParticleGroupPageWindow::kIdTotalParticles).IsWindowEnabled());
    driver.Click(CMainDialog::kIdReset);  // ends the recording
    EXPECT_TRUE(In("Particle Group", CPageWindow::kIdName).IsWindowEnabled());
}

TEST_F(PagesInTheWindow, TabGoesFromTheInstanceButtonsIntoThePage)
{
    Show("Wind");
    ASSERT_TRUE(driver.Focus(CMainDialog::kIdRemove));
    driver.Tab();
    EXPECT_EQ(ctx.GetFocus(), &In("Wind", CPageWindow::kIdName));
    driver.ShiftTab();
    EXPECT_EQ(ctx.GetFocus(), window.GetDlgItem(CMainDialog::kIdRemove));
}

// ---- the main dialog's dialogs ----

TEST_F(PagesInTheWindow, ProjectStopsPlaybackStoresOnContinueAndKeepsOnEscape)
{
    driver.Click(CMainDialog::kIdPlay);
    bool playing = true;
    std::string caption;
    driver.Then([&] {
        playing = editor.Transport().Playing();
        caption = ctx.ActiveWindow()->GetWindowText();
        driver.TypeInto(CProjectOptionsDialog::kIdStopFrame, "40");
        driver.Click(CProjectOptionsDialog::kIdContinue);
    });
    driver.Click(CMainDialog::kIdProject);
    EXPECT_FALSE(playing);
    EXPECT_EQ(caption, "Project Options");
    EXPECT_EQ(editor.ProjectOptions().stopFrame, 40);
    EXPECT_EQ(ctx.ActiveWindow(), &window);

    driver.Then([&] {
        driver.TypeInto(CProjectOptionsDialog::kIdStopFrame, "80");
        driver.PressEscape();
    });
    driver.Click(CMainDialog::kIdProject);
    EXPECT_EQ(editor.ProjectOptions().stopFrame, 40);
}

TEST_F(PagesInTheWindow, ClearingTheProjectShowsTheNewInstancesOnThePages)
{
    Show("Gravity");
    Show("Camera");
    ASSERT_TRUE(driver.TypeInto(In("Camera", CCameraPage::kIdPositionX), "2.5"));
    driver.Tab();
    driver.Then([&] { driver.Click(CProjectOptionsDialog::kIdClear); });
    driver.Then([&] { driver.Click(kIdOk); });  // the question
    driver.Then([&] { driver.Click(CProjectOptionsDialog::kIdContinue); });
    driver.Click(CMainDialog::kIdProject);
    // The default project again: its camera on the Camera page, and no gravity.
    EXPECT_TRUE(window.PageWindow("Camera")->IsShown());
    EXPECT_EQ(window.PageWindow("Camera")->GetDlgItemText(CCameraPage::kIdPositionX), "0 m");
    ASSERT_TRUE(driver.SelectComboItem(*window.Item<CComboBox>(CMainDialog::kIdItemType), "Gravity"));
    EXPECT_FALSE(In("Gravity", 1041).IsWindowEnabled());
    EXPECT_EQ(window.PageWindow("Gravity")->GetDlgItemText(1041), "n/a");
}

TEST_F(PagesInTheWindow, ViewChangesTheGridOnContinueOnly)
{
    driver.Then([&] {
        driver.TypeInto(CViewingPreferencesDialog::kIdSpaces, "12");
        driver.Click(CViewingPreferencesDialog::kIdContinue);
    });
    driver.Click(CMainDialog::kIdView);
    EXPECT_EQ(editor.World().GridSize(), 12);
    driver.Then([&] {
        driver.TypeInto(CViewingPreferencesDialog::kIdSpaces, "3");
        driver.PressEscape();
    });
    driver.Click(CMainDialog::kIdView);
    EXPECT_EQ(editor.World().GridSize(), 12);
    EXPECT_EQ(ctx.ActiveWindow(), &window);
}

TEST_F(PagesInTheWindow, GroupPropertiesAndCreateObjectNow)
{
    Show("Particle Group");
    std::string caption;
    driver.Then([&] {
        caption = ctx.ActiveWindow()->GetWindowText();
        driver.Click(CParticleObjectDialog::kIdContinue);
    });
    driver.Click(In("Particle Group", CParticleGroupPageWindow::kIdProperties));
    EXPECT_EQ(caption, "Particle Object Properties");

    std::string last;
    driver.Then([&] {
        auto* list = dynamic_cast<CListBox*>(driver.Find(CMessagesDialog::kIdList));
        ASSERT_NE(list, nullptr);
        last = list->GetText(list->GetCount() - 1);
        driver.Click(kIdOk);
    });
    driver.Click(In("Particle Group", CParticleGroupPageWindow::kIdCreateObject));
    EXPECT_EQ(last, "Operation successful.");
    EXPECT_TRUE(fs::exists(folder / "NBGROUP.lwo"));
}

// ---- the shader page's colour path ----

class ShaderPageInTheWindow : public PagesInTheWindow {
protected:
    ShaderPageInTheWindow()
    {
        page = &dynamic_cast<CParticleShaderPageWindow&>(Show("Particle Shader"));
        shader = &Active<CParticleShader>();
        bar = page->KeyBar();
    }
    CParticleShaderPageWindow* page = nullptr;
    CParticleShader* shader = nullptr;
    CColorKeyBar* bar = nullptr;
};

TEST_F(ShaderPageInTheWindow, DraggingAKeyOnTheBarChangesThePathAndThePreview)
{
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->Path(), &shader->Path());
    const Rect strip = bar->ColourStripRect();
    const Point marker{bar->MarkerX(0.0), (strip.top + strip.bottom) / 2};
    const unsigned refreshes = editor.Preview().RefreshCount();
    driver.MouseDown(*bar, marker);
    EXPECT_TRUE(ctx.RelativeMouseMode());
    driver.MoveMouseBy(20, 0);
    driver.MouseUp(*bar, bar->ScreenToClient(driver.CursorPos()));
    EXPECT_FALSE(ctx.RelativeMouseMode());
    ASSERT_EQ(shader->Path().KeyCount(), 1u);
    EXPECT_NEAR(shader->Path().Key(0).value, 20 * bar->ValuePerPixel(), 1e-12);
    EXPECT_GT(editor.Preview().RefreshCount(), refreshes);
    // The colouring reads the moved key.
    EXPECT_EQ(shader->Path().Evaluate(0.0), shader->Path().Key(0).colour);
}

TEST_F(ShaderPageInTheWindow, EditColorPathKeepsTheEditOnOkAndNothingOnCancel)
{
    // OK after a key was created at 3: the path has it and the bar shows 0 to 3.
    std::string title;
    driver.Then([&] {
        title = ctx.ActiveWindow()->GetWindowText();
        driver.Click(CColorPathEditor::kCreateKeyButton);
    });
    driver.Then([&] {
        driver.TypeInto(CKeyValuePrompt::kValueField, "3");
        driver.PressEnter();
    });
    driver.Then([&] { driver.Click(CColorPathEditor::kOkButton); });
    driver.Click(In("Particle Shader", CParticleShaderPage::kEditColorPathButton));
    EXPECT_EQ(title, "Age Variant Path Editor");
    ASSERT_EQ(shader->Path().KeyCount(), 2u);
    EXPECT_EQ(shader->Path().Key(1).value, 3.0);
    EXPECT_EQ(bar->RangeStart(), 0.0);
    EXPECT_EQ(bar->RangeEnd(), 3.0);

    // Cancel after deleting a key: both keys stay.
    driver.Then([&] { driver.Click(CColorPathEditor::kDeleteKeyButton); });
    driver.Then([&] { driver.Click(kIdOk); });  // "Delete current key?"
    driver.Then([&] { driver.Click(kIdCancel); });
    driver.Click(In("Particle Shader", CParticleShaderPage::kEditColorPathButton));
    EXPECT_EQ(shader->Path().KeyCount(), 2u);
    EXPECT_EQ(bar->RangeEnd(), 3.0);
}

// ---- pictures ----

struct PixelCase {
    const char* type;
    int control;
    int x, y;  // in the control; a negative value counts from its right or bottom edge
    Colour colour;
    const char* what;

    friend void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.type << " " << c.what; }
};

constexpr Colour kWhite = MakeRGB(255, 255, 255);
constexpr Colour kFace = MakeRGB(192, 192, 192);
constexpr Colour kNavy = MakeRGB(0, 0, 128);

// The page window alone, as the main window shows it.
CImage PictureOfPage(CPageWindow& page)
{
    CImage image(page.GetWindowRect().Width(), page.GetWindowRect().Height());
    CDeviceContext dc(&image);
    PaintWindowAt(page, dc, {0, 0});
    return image;
}

Colour PixelOf(CPageWindow& page, const CImage& picture, const PixelCase& c)
{
    CWnd& control = *page.GetDlgItem(c.control);
    const Rect r = control.GetClientRect();
    const Point at = page.ScreenToClient(
        control.ClientToScreen(Point{c.x < 0 ? r.Width() + c.x : c.x, c.y < 0 ? r.Height() + c.y : c.y}));
    return RGBOf(picture.GetPixel(at.x, at.y));
}

class PagePixels : public PagesInTheWindow, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(PagePixels, NamedControlsShowTheirColours)
{
    const PixelCase& c = GetParam();
    CPageWindow& page = Show(c.type);
    ctx.SetFocus(nullptr);
    EXPECT_EQ(PixelOf(page, PictureOfPage(page), c), c.colour);
}

INSTANTIATE_TEST_SUITE_P(
    EightTypes, PagePixels,
    ::testing::Values(
        PixelCase{"Camera", CPageWindow::kIdName, -3, -3, kWhite, "name field"},
        PixelCase{"Camera", CCameraPage::kIdParent, -6, 4, kNavy, "parent list's (none) row"},
        PixelCase{"Particle Group", CParticleGroupPageWindow::kIdControllers, -20, 4, kNavy, "connected controller"},
        PixelCase{"Particle Group", CParticleGroupPageWindow::kIdProperties, 4, 4, kFace, "button face"},
        PixelCase{"Collision Detection", 1159, 3, 3, MakeRGB(255, 0, 0), "collision colour swatch"},
        PixelCase{"Collision Detection", 1159, 0, -1, MakeRGB(0, 0, 0), "swatch frame"},
        PixelCase{"Death Wish", 1035, -3, -3, kWhite, "probability field"},
        PixelCase{"Fountain Emitter", 1184, -3, -3, kWhite, "position field"},
        PixelCase{"Gravity", 1041, -3, -3, kWhite, "strength field"},
        PixelCase{"Wind", 2184, 3, 3, kFace, "spin button face"}));

TEST_F(ShaderPageInTheWindow, TheBarShowsThePathsColourAlphaAndKey)
{
    ctx.SetFocus(nullptr);
    const CImage picture = PictureOfPage(*page);
    const auto at = [&](Point p) {
        const Point q = page->ScreenToClient(bar->ClientToScreen(p));
        return RGBOf(picture.GetPixel(q.x, q.y));
    };
    const Rect colour = bar->ColourStripRect(), alpha = bar->AlphaStripRect();
    // The default path: white, alpha 0.
    EXPECT_EQ(at({(colour.left + colour.right) / 2, (colour.top + colour.bottom) / 2}), kWhite);
    EXPECT_EQ(at({(alpha.left + alpha.right) / 2, (alpha.top + alpha.bottom) / 2}), MakeRGB(0, 0, 0));
    EXPECT_EQ(at({colour.left - 1, colour.top}), MakeRGB(0, 0, 0));  // the strip's frame
}

TEST_F(PagesInTheWindow, EveryPageBoundToItsDefaultInstanceMatchesItsGolden)
{
    for (auto& entry : editor.TypeTable().Pages()) {
        CPageWindow& page = Show(entry.name);
        ctx.SetFocus(nullptr);
        std::string name = "page_" + entry.name;
        for (char& ch : name) ch = ch == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(test::MatchesGolden(PictureOfPage(page), name)) << entry.name;
    }
}

}  // namespace

TEST_F(PagesInTheWindow, ChoosingTheProjectionRedrawsThePreviewAtOnce)
{
    Show("Camera");
    ASSERT_TRUE(editor.SelectCameraSource("Camera"));
    const CImage perspective = editor.Preview().AreaImage();
    driver.Click(In("Camera", CCameraPage::kIdParallel));
    const CImage parallel = editor.Preview().AreaImage();
    EXPECT_NE(parallel.Pixels(), perspective.Pixels());
    driver.Click(In("Camera", CCameraPage::kIdPerspective));
    EXPECT_EQ(editor.Preview().AreaImage().Pixels(), perspective.Pixels());
}
