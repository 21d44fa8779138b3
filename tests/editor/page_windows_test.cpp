// The item pages' windows driven as a user would: typing into each page's fields and leaving
// them with Tab or Enter, spin clicks and drags, the connection and parent lists, names,
// enabling, and each page's own buttons and messages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <numbers>
#include <string>
#include <vector>

#include "controls/colour_editor.h"
#include "controls/colour_path_editor.h"
#include "editor/collision_page.h"
#include "editor/collision_page_window.h"
#include "editor/death_wish_page.h"
#include "editor/fountain_emitter_page.h"
#include "editor/gravity_page.h"
#include "editor/particle_group_files.h"
#include "editor/particle_group_item.h"
#include "editor/particle_group_page.h"
#include "editor/particle_group_page_window.h"
#include "editor/particle_object_dialog.h"
#include "editor/particle_shader_page.h"
#include "editor/particle_shader_page_window.h"
#include "editor/wind_page.h"
#include "editor/window_test_support.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/list_box.h"
#include "project/layout_items.h"
#include "project/program_lists.h"
#include "platform/layout/stand_in_host.h"
#include "resources/dialog_parts.h"

using namespace nimbrel;
using namespace nimbrel::test_support;

namespace {

constexpr double kDeg = 0.017453292519944444;  // the angle box's deg -> rad factor

double& GravityHeading(CProjectItem& i) { return dynamic_cast<CGravity&>(i).Orientation().x; }

struct FieldCase {
    const char* type;
    int field;
    const char* typed;
    int key;  // how the field is left: Tab or Enter
    std::function<double(CProjectItem&)> value;
    double expected;
    std::vector<int> notified;
    const char* message;  // the message box shown, or null

    friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.type << " " << c.field << " '" << c.typed << "'"; }
};

class PageWindowFields : public PageWindowTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(PageWindowFields, TypingAndLeavingStoresIntoTheItemAndNotifies)
{
    const FieldCase& c = GetParam();
    Open(c.type);
    CProjectItem& item = *Page(c.type).ActiveInstance();
    ASSERT_TRUE(driver.TypeInto(c.field, c.typed));
    driver.PressKey(c.key);
    EXPECT_NEAR(c.value(item), c.expected, 1e-12) << c.typed;
    EXPECT_EQ(sink.sent, c.notified);
    EXPECT_NE(FocusId(), c.field);  // both keys move on
    if (c.message) {
        ASSERT_EQ(prompts.MessageTexts().size(), 1u);
        EXPECT_EQ(prompts.MessageTexts()[0], c.message);
    } else {
        EXPECT_TRUE(prompts.Records().empty());
    }
}

using P = CCollisionDetectionPage;

INSTANTIATE_TEST_SUITE_P(
    EveryPage, PageWindowFields,
    ::testing::Values(
        FieldCase{"Gravity", 1181, "90", kKeyTab, GravityHeading, 90 * kDeg, {NM_ITEM_CHANGED}, nullptr},
        FieldCase{"Gravity", 1041, "-9.81", kKeyReturn,
                  [](CProjectItem& i) { return dynamic_cast<CGravity&>(i).Strength(); }, -9.81, {}, nullptr},
        FieldCase{"Wind", 1184, "2 ft", kKeyTab, [](CProjectItem& i) { return dynamic_cast<CWind&>(i).Position().x; },
                  0.6096, {NM_ITEM_CHANGED}, nullptr},
        FieldCase{"Wind", 1178, "-3", kKeyReturn,
                  [](CProjectItem& i) { return dynamic_cast<CWind&>(i).Field().BoundingRadius(); }, 0.0,
                  {NM_ITEM_CHANGED}, nullptr},
        FieldCase{"Wind", 1040, "50", kKeyTab,
                  [](CProjectItem& i) { return dynamic_cast<CWind&>(i).Field().FalloffFraction(); }, 0.5, {}, nullptr},
        FieldCase{"Death Wish", 1034, "500 ms", kKeyTab,
                  [](CProjectItem& i) { return dynamic_cast<CDeathWish&>(i).Actor().PreDeathDuration(); }, 0.5, {},
                  nullptr},
        FieldCase{"Death Wish", 1035, "25", kKeyReturn,
                  [](CProjectItem& i) { return dynamic_cast<CDeathWish&>(i).Actor().Probability(); }, 0.25, {},
                  nullptr},
        FieldCase{"Particle Shader", 1075, "-1", kKeyTab,
                  [](CProjectItem& i) { return dynamic_cast<CParticleShader&>(i).Shading().Duration(); }, 0.0,
                  {NM_ITEM_CHANGED}, nullptr},
        FieldCase{"Fountain Emitter", 1037, "120 p/min", kKeyTab,
                  [](CProjectItem& i) { return dynamic_cast<CFountainEmitterItem&>(i).Parameters().birthRate; }, 2.0,
                  {}, nullptr},
        FieldCase{"Fountain Emitter", 1178, "400", kKeyReturn,
                  [](CProjectItem& i) { return dynamic_cast<CFountainEmitterItem&>(i).Parameters().maxSpread; },
                  2 * std::numbers::pi, {NM_ITEM_CHANGED}, nullptr},
        FieldCase{"Fountain Emitter", 1187, "-1", kKeyTab,
                  [](CProjectItem& i) { return dynamic_cast<CFountainEmitterItem&>(i).Size().x; }, 0.0,
                  {NM_ITEM_CHANGED}, nullptr},
        FieldCase{"Collision Detection", P::kSizeXField, "0", kKeyTab,
                  [](CProjectItem& i) { return dynamic_cast<CCollisionDetection&>(i).Size().x; }, 1.0,
                  {NM_ITEM_CHANGED}, "Value out of range"},
        FieldCase{"Collision Detection", P::kElasticityField, "-5", kKeyReturn,
                  [](CProjectItem& i) { return dynamic_cast<CCollisionDetection&>(i).Box().Elasticity(); }, 0.0, {},
                  nullptr},
        FieldCase{"Collision Detection", P::kAvoidTimeField, "2 min", kKeyTab,
                  [](CProjectItem& i) { return dynamic_cast<CCollisionDetection&>(i).Box().AvoidTime(); }, 120.0, {},
                  nullptr}));

}  // namespace

namespace {

// ---- spin buttons ----

struct SpinCase {
    const char* type;
    int field;
    double gridSpacing;
    const char* typedFirst;  // typed into the field first, or null
    int step;                // +1: a click on the upper half, -1: on the lower half
    std::function<double(CProjectItem&)> value;
    double expected;

    friend void PrintTo(const SpinCase& c, std::ostream* os) { *os << c.type << " " << c.field << " " << c.step; }
};

class PageWindowSpins : public PageWindowTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(PageWindowSpins, AClickStepsTheFieldByItsUnitWithinItsRange)
{
    const SpinCase& c = GetParam();
    world.SetGridSpacing(c.gridSpacing);
    Open(c.type);
    if (c.typedFirst) {
        driver.TypeInto(c.field, c.typedFirst);
        driver.Tab();
    }
    CSpinButton* spin = window->SpinFor(c.field);
    ASSERT_NE(spin, nullptr);
    const Point at{spin->GetClientRect().Width() / 2, c.step > 0 ? 1 : spin->GetClientRect().Height() - 2};
    driver.MouseDown(*spin, at);
    driver.MouseUp(*spin, at);
    EXPECT_NEAR(c.value(*Page(c.type).ActiveInstance()), c.expected, 1e-12);
    EXPECT_TRUE(prompts.Records().empty());
    // The field shows the new value at once.
    EXPECT_EQ(window->BoxFor(c.field)->GetWindowText(), window->BoxFor(c.field)->ShownText());
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfField, PageWindowSpins,
    ::testing::Values(
        // A field a mouse mode moves steps as one pixel of a preview drag.
        SpinCase{"Gravity", 1181, 1.0, nullptr, +1, GravityHeading, std::numbers::pi / 1800},
        SpinCase{"Wind", 1184, 2.0, nullptr, -1, [](CProjectItem& i) { return dynamic_cast<CWind&>(i).Position().x; },
                 -0.02},
        SpinCase{"Fountain Emitter", 1037, 1.0, nullptr, +1,
                 [](CProjectItem& i) { return dynamic_cast<CFountainEmitterItem&>(i).Parameters().birthRate; }, 101.0},
        // Others by a hundredth of their unit.
        SpinCase{"Wind", 1040, 1.0, nullptr, +1,
                 [](CProjectItem& i) { return dynamic_cast<CWind&>(i).Field().FalloffFraction(); }, 0.01},
        SpinCase{"Particle Shader", 1075, 1.0, nullptr, +1,
                 [](CProjectItem& i) { return dynamic_cast<CParticleShader&>(i).Shading().Duration(); }, 0.51},
        // The death value is held at 0 without a message; a size that would not stay above 0
        // is refused silently.
        SpinCase{"Death Wish", 1017, 1.0, "0.005", -1,
                 [](CProjectItem& i) { return dynamic_cast<CDeathWish&>(i).Actor().DeathValue(); }, 0.0},
        SpinCase{"Collision Detection", P::kSizeXField, 1.0, "0.005", -1,
                 [](CProjectItem& i) { return dynamic_cast<CCollisionDetection&>(i).Size().x; }, 0.005}));

TEST_F(PageWindowTest, ASpinDragStepsByTheDistanceAndNotifiesEachStep)
{
    Open("Gravity");
    CSpinButton& spin = *window->SpinFor(1181);
    const int middle = spin.GetMiddle();
    driver.MouseDown(spin, {2, middle});
    driver.MoveMouseBy(0, -5);
    driver.MoveMouseBy(0, -5);
    driver.MoveMouseBy(0, 0);  // holding still sends nothing
    driver.MouseUp(spin, {2, middle});
    // 5 + 5 while dragging, then the release's +1.
    EXPECT_NEAR(GravityHeading(*Active("Gravity")), 11 * std::numbers::pi / 1800, 1e-12);
    EXPECT_EQ(sink.sent, (std::vector<int>{NM_ITEM_CHANGED, NM_ITEM_CHANGED, NM_ITEM_CHANGED}));
    EXPECT_TRUE(static_cast<VirtualCursor&>(ctx.GetCursor()).IsVisible());
}

// ---- enabling ----

TEST_F(PageWindowTest, ControlsAreEnabledExactlyWhileAnInstanceIsActive)
{
    Open("Wind", 0);
    for (CWnd* c : window->GetChildren()) EXPECT_FALSE(c->IsWindowEnabled()) << c->GetDlgCtrlID();
    EXPECT_EQ(window->GetDlgItemText(1184), "n/a");

    CreateInstances("Wind", 1);
    window->Refresh();
    for (CWnd* c : window->GetChildren()) EXPECT_TRUE(c->IsWindowEnabled()) << c->GetDlgCtrlID();
    EXPECT_EQ(window->GetDlgItemText(CPageWindow::kIdName), "Wind");
    EXPECT_EQ(window->GetDlgItemText(1184), "0 m");

    Page("Wind").SetActiveInstance("");
    window->Refresh();
    EXPECT_FALSE(window->SpinFor(1184)->IsWindowEnabled());
    EXPECT_EQ(window->GetDlgItemText(CPageWindow::kIdName), "");
}

TEST_F(PageWindowTest, HiddenFieldsStayHidden)
{
    Open("Gravity");
    EXPECT_FALSE(Control(CGravityPage::kBoundingRadiusField).IsShown());
    EXPECT_FALSE(window->SpinFor(CGravityPage::kBoundingRadiusField)->IsShown());
    window.reset();
    Open("Collision Detection");
    EXPECT_FALSE(Control(P::kStickinessField).IsShown());
}

TEST_F(PageWindowTest, GroupChannelsAreDisplayOnlyAndNameAndCountWaitWhileRecording)
{
    const auto folder = NewTempFolder("group-window");
    Open("Particle Group");
    using W = CParticleGroupPageWindow;
    for (int id : {W::kIdChannelPosition, W::kIdChannelColor, W::kIdChannelFlags, W::kIdChannelConnections,
                   W::kIdChannelSize})
        EXPECT_FALSE(Control(id).IsWindowEnabled()) << id;
    EXPECT_EQ(window->IsDlgButtonChecked(W::kIdChannelPosition), 1);
    EXPECT_EQ(window->IsDlgButtonChecked(W::kIdChannelConnections), 0);

    auto* group = Active<CParticleGroup>("Particle Group");
    ReportList report;
    ASSERT_EQ(BeginGroupRecording(*group, folder.string(), report), 0);
    window->Refresh();
    EXPECT_FALSE(Control(CPageWindow::kIdName).IsWindowEnabled());
    EXPECT_FALSE(Control(W::kIdTotalParticles).IsWindowEnabled());
    EXPECT_TRUE(Control(W::kIdRecycle).IsWindowEnabled());
    EndGroupRecording(*group, report);
    window->Refresh();
    EXPECT_TRUE(Control(W::kIdTotalParticles).IsWindowEnabled());
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// ---- lists and names ----

TEST_F(PageWindowTest, TheAffectedListConnectsBothWays)
{
    const auto groups = CreateInstances("Particle Group", 2);
    Open("Wind");
    auto& list = *window->Item<CListBox>(CPageWindow::kIdAffected);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetText(1), "Particle Group2");
    EXPECT_EQ(list.GetHorizontalExtent(), ctx.TextWidth("Particle Group2"));
    EXPECT_EQ(list.GetSelCount(), 0);

    CProjectItem& wind = *Active("Wind");
    CProjectItem& second = *Page("Particle Group").FindInstance(groups[1]);
    driver.ClickListItem(list, 1);
    EXPECT_TRUE(wind.IsConnected(second));
    EXPECT_TRUE(second.IsConnected(wind));
    driver.ClickListItem(list, 1);
    EXPECT_FALSE(wind.IsConnected(second));
    EXPECT_FALSE(second.IsConnected(wind));

    // The group page lists the controllers, shown connected from the other side.
    driver.ClickListItem(list, 0);
    window.reset();
    Page("Particle Group").SetActiveInstance(groups[0]);
    window = CreatePageWindow(Page("Particle Group"), host, DluToPixels(kPageAreaDlu));
    auto& controllers = *window->Item<CListBox>(CParticleGroupPageWindow::kIdControllers);
    ASSERT_EQ(controllers.GetCount(), 1);
    EXPECT_EQ(controllers.GetText(0), "Wind: Wind");
    EXPECT_TRUE(controllers.GetSel(0));
}

TEST_F(PageWindowTest, TheParentListRidesAHostItem)
{
    CStandInHost layout;
    layout.Install();
    HostItemID ship = layout.AddItem(NB_ITEM_OBJECT, "Ship");
    FillLayoutItemList();
    for (const char* type : {"Fountain Emitter", "Wind", "Collision Detection"}) {
        Open(type);
        auto& parent = *window->Item<CComboBox>(CPageWindow::kIdParent);
        ASSERT_EQ(parent.GetCount(), 2) << type;
        EXPECT_EQ(parent.GetLBText(0), "(none)");
        EXPECT_EQ(parent.GetCurSel(), 0);
        ASSERT_TRUE(driver.SelectComboItem(parent, "Ship"));
        EXPECT_EQ(Active<CPlacedControllerItem>(type)->Parent(), ship) << type;
        EXPECT_EQ(sink.sent, std::vector<int>{NM_ITEM_CHANGED}) << type;
        window.reset();
    }
    EmptyLayoutItemList();
    layout.Uninstall();
}

TEST_F(PageWindowTest, RenamingAPlacedItemRenamesItsEntriesAndTellsTheMainDialog)
{
    Open("Wind");
    driver.TypeInto(CPageWindow::kIdName, "Gust");
    driver.Tab();
    EXPECT_EQ(Active("Wind")->Name(), "Gust");
    EXPECT_NE(Page("Wind").FindInstance("Gust"), nullptr);
    EXPECT_NE(InstanceRegistry().FindByName("Wind: Gust"), nullptr);
    EXPECT_EQ(sink.sent, (std::vector<int>{NM_NAMES_CHANGED, NM_VIEW_SOURCES_CHANGED}));
}

TEST_F(PageWindowTest, AGroupRenamedToATakenNameGetsANumberShownInItsField)
{
    Open("Particle Group", 2);
    driver.TypeInto(CPageWindow::kIdName, "Particle Group2");
    driver.Tab();
    EXPECT_EQ(Active("Particle Group")->Name(), "Particle Group22");
    EXPECT_EQ(window->GetDlgItemText(CPageWindow::kIdName), "Particle Group22");
    EXPECT_EQ(sink.sent, std::vector<int>{NM_NAMES_CHANGED});
}

TEST_F(PageWindowTest, AChoiceMadeBehindTheWindowsBackIsShownBeforeAnythingIsStored)
{
    const auto names = CreateInstances("Gravity", 2);
    Page("Gravity").RenameInstance(*Page("Gravity").FindInstance(names[1]), "Other");
    Open("Gravity", 0);
    EXPECT_EQ(window->GetDlgItemText(CPageWindow::kIdName), "Gravity");
    // The main dialog chose the other instance and has not refreshed the window yet.
    Page("Gravity").SetActiveInstance("Other");
    driver.TypeInto(CGravityPage::kStrengthField, "3");
    driver.Tab();
    auto& other = dynamic_cast<CGravity&>(*Active("Gravity"));
    EXPECT_EQ(other.Name(), "Other");
    EXPECT_EQ(other.Strength(), 3.0);
    EXPECT_EQ(window->GetDlgItemText(CPageWindow::kIdName), "Other");
}

// ---- keys ----

TEST_F(PageWindowTest, EnterMovesOnEvenOnAButtonAndEscapeDoesNothing)
{
    Open("Particle Group");
    ASSERT_TRUE(driver.Focus(CParticleGroupPageWindow::kIdCreateObject));
    driver.PressEnter();
    EXPECT_NE(FocusId(), CParticleGroupPageWindow::kIdCreateObject);
    EXPECT_TRUE(prompts.Records().empty());
    const int focus = FocusId();
    driver.PressEscape();
    EXPECT_EQ(FocusId(), focus);
    EXPECT_TRUE(window->IsWindow());
    EXPECT_FALSE(window->HasEnded());
}

// ---- each page's own controls ----

TEST_F(PageWindowTest, DeathWishMethodsAndTheDeathValuesRange)
{
    Open("Death Wish");
    auto& actor = Active<CDeathWish>("Death Wish")->Actor();
    driver.Click(CDeathWishPage::kTooSlowButton);
    EXPECT_EQ(actor.Method(), kDeathBySlowness);
    EXPECT_EQ(window->IsDlgButtonChecked(CDeathWishPage::kAgeButton), 0);

    driver.TypeInto(CDeathWishPage::kDeathValueField, "-1");
    driver.Tab();
    EXPECT_EQ(prompts.MessageTexts(), std::vector<std::string>{"Please enter a number between 0 and 1e+308."});
    EXPECT_EQ(FocusId(), CDeathWishPage::kDeathValueField);
    EXPECT_EQ(actor.DeathValue(), 1.0);

    driver.TypeInto(CDeathWishPage::kDeathValueField, "20");
    driver.Tab();
    EXPECT_EQ(actor.DeathValue(), 20.0);
    EXPECT_EQ(prompts.MessageTexts().size(), 1u);
}

TEST_F(PageWindowTest, GroupCountIsRefusedBelowOneAndRestartsTheSimulation)
{
    Open("Particle Group");
    auto* group = Active<CParticleGroup>("Particle Group");
    driver.TypeInto(CParticleGroupPageWindow::kIdTotalParticles, "0");
    driver.Tab();
    EXPECT_EQ(prompts.MessageTexts(), std::vector<std::string>{"Please enter an integer between 1 and 4294967295."});
    EXPECT_EQ(FocusId(), CParticleGroupPageWindow::kIdTotalParticles);
    EXPECT_EQ(group->Particles().Capacity(), 1000u);
    EXPECT_TRUE(sink.sent.empty());

    driver.TypeInto(CParticleGroupPageWindow::kIdTotalParticles, "250");
    driver.Tab();
    EXPECT_EQ(group->Particles().Capacity(), 250u);
    EXPECT_EQ(sink.sent, std::vector<int>{NM_RESET_SIMULATION});

    driver.Click(CParticleGroupPageWindow::kIdRecycle);
    EXPECT_FALSE(group->Particles().Recycle());
}

TEST_F(PageWindowTest, GroupPropertiesWithStrandsTurnTheConnectionsChannelOn)
{
    Open("Particle Group");
    auto* group = Active<CParticleGroup>("Particle Group");
    driver.Then([&] { driver.Click(CParticleObjectDialog::kIdStrands); });
    driver.Then([&] { driver.Click(CParticleObjectDialog::kIdContinue); });
    driver.Click(CParticleGroupPageWindow::kIdProperties);
    EXPECT_EQ(group->ObjectSettings().type, CParticleObjectSettings::kStrands);
    EXPECT_TRUE(group->Particles().Channels() & kChannelLinks);
    EXPECT_EQ(window->IsDlgButtonChecked(CParticleGroupPageWindow::kIdChannelConnections), 1);
}

TEST_F(PageWindowTest, CreateObjectNowWritesTheGroupAndShowsTheMessages)
{
    const auto folder = NewTempFolder("create-object");
    services.outputDirectory = [&] { return folder.string(); };
    Open("Particle Group");
    driver.TypeInto(CPageWindow::kIdName, "Sparks");
    driver.Tab();
    std::vector<std::string> shown;
    driver.Then([&] {
        auto* list = dynamic_cast<CListBox*>(driver.Find(1000));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->GetCount(); ++i) shown.push_back(list->GetText(i));
        driver.Click(kIdOk);
    });
    driver.Click(CParticleGroupPageWindow::kIdCreateObject);
    EXPECT_EQ(driver.PendingSteps(), 0u);
    EXPECT_TRUE(std::filesystem::exists(folder / "Sparks.lwo"));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Operation successful.");
    std::filesystem::remove_all(folder);
}

TEST_F(PageWindowTest, ShaderSwitchVariableAndColourPathEditor)
{
    Open("Particle Shader");
    auto* shader = Active<CParticleShader>("Particle Shader");
    EXPECT_EQ(window->IsDlgButtonChecked(CParticleShaderPage::kUseCollisionShadingCheck), 1);
    driver.Click(CParticleShaderPage::kUseCollisionShadingCheck);
    EXPECT_FALSE(shader->CollisionShadingOn());
    EXPECT_EQ(world.Find(shader->Shading()), nullptr);
    EXPECT_EQ(sink.sent, std::vector<int>{NM_ITEM_CHANGED});

    driver.Click(CParticleShaderPage::kSpeedButton);
    EXPECT_EQ(shader->Colouring().Variable(), kShadeBySpeed);

    // The key bar shows the shader's path; the editor opens with the variable's title and
    // axis name, and Cancel leaves the path as it was.
    auto& shaderWindow = dynamic_cast<CParticleShaderPageWindow&>(*window);
    ASSERT_NE(shaderWindow.KeyBar(), nullptr);
    EXPECT_EQ(shaderWindow.KeyBar()->Path(), &shader->Path());
    std::string title, startLabel;
    driver.Then([&] {
        title = ctx.ActiveWindow()->GetWindowText();
        startLabel = driver.Find(CColorPathEditor::kStartLabel)->GetWindowText();
        driver.Click(CColorPathEditor::kCreateKeyButton);  // the prompt for its value follows
    });
    driver.Then([&] { driver.PressEnter(); });  // the value offered: 1
    driver.Then([&] { driver.Click(kIdCancel); });
    driver.Click(CParticleShaderPage::kEditColorPathButton);
    EXPECT_EQ(title, "Speed Variant Path Editor");
    EXPECT_EQ(startLabel, "Start Speed");
    EXPECT_EQ(shader->Path().KeyCount(), 1u);
}

TEST_F(PageWindowTest, CollisionColourShapeAndMarking)
{
    CreateInstances("Collision Detection", 1);
    auto* box = Active<CCollisionDetection>("Collision Detection");
    box->Box().SetCollisionColour(MakeRGBA(255, 0, 0, 7));
    Open("Collision Detection", 0);
    auto& page = dynamic_cast<CCollisionPageWindow&>(*window);
    EXPECT_EQ(page.Swatch()->GetColour(), MakeRGB(255, 0, 0));

    // "Color..." opens the "Color" dialog preset to the collision colour; OK stores what was
    // typed and keeps the fourth channel, Cancel stores nothing.
    std::string shownRed;
    driver.Then([&] {
        shownRed = driver.Find(CRGBPanel::kRedField)->GetWindowText();
        driver.TypeInto(CRGBPanel::kRedField, "0");
        driver.TypeInto(CRGBPanel::kGreenField, "128");
        driver.TypeInto(CRGBPanel::kBlueField, "255");
        driver.Tab();
        driver.Click(CColorPickDialog::kOkButton);
    });
    driver.Click(P::kColorButton);
    EXPECT_EQ(shownRed, "255");
    EXPECT_EQ(box->Box().CollisionColour(), MakeRGBA(0, 128, 255, 7));
    EXPECT_EQ(page.Swatch()->GetColour(), MakeRGB(0, 128, 255));
    driver.Then([&] {
        driver.TypeInto(CRGBPanel::kRedField, "9");
        driver.Tab();
        driver.Click(kIdCancel);
    });
    driver.Click(P::kColorButton);
    EXPECT_EQ(box->Box().CollisionColour(), MakeRGBA(0, 128, 255, 7));

    driver.Click(P::kColorEveryCollisionCheck);
    EXPECT_TRUE(box->Box().MarkEveryCollision());
    driver.Click(P::kBoxButton);
    EXPECT_EQ(sink.sent, std::vector<int>{NM_REFRESH_PREVIEW});
}

TEST_F(PageWindowTest, FountainShapeClickRefreshesThePreview)
{
    Open("Fountain Emitter");
    EXPECT_EQ(window->IsDlgButtonChecked(CFountainPage::kIdEllipse), 1);
    driver.Click(CFountainPage::kIdEllipse);
    EXPECT_EQ(sink.sent, std::vector<int>{NM_REFRESH_PREVIEW});
}

// ---- the factory ----

TEST_F(PageWindowTest, EveryPageGetsTheWindowOfItsTemplate)
{
    const Rect area = DluToPixels(kPageAreaDlu);
    for (const char* type : {"Camera", "Particle Group", "Collision Detection", "Death Wish", "Fountain Emitter",
                             "Gravity", "Particle Shader", "Wind"}) {
        auto w = CreatePageWindow(Page(type), host, area);
        ASSERT_NE(w, nullptr) << type;
        EXPECT_EQ(w->TemplateId(), Page(type).TemplateId()) << type;
        EXPECT_EQ(w->GetParent(), &host);
        EXPECT_EQ(w->GetWindowRect(), area);
    }
}

}  // namespace
