// The editor in its window, driven as a user would with no display: the set-up and tips, the
// "(none)" rule through the buttons, pages shown by item type, typing into the Camera page,
// dragging in the preview, playing on the window timer, Record's question through a real
// message box, closing; the pixels of the preview frame and picture buttons, and the whole
// window against its golden picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "controls/frame_slider.h"
#include "controls/toggle_button.h"
#include "shell/main_dialog.h"
#include "shell/main_window.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_driver.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_prompts.h"
#include "editor/camera_item.h"
#include "editor/camera_page.h"
#include "preview/view_spec.h"
#include "resources/about_box.h"
#include "resources/main_dialog.h"
#include "support/golden.h"
#include "main_window_fixture.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

using MainWindowTest = test::MainWindowFixture;

TEST(MainDialogTemplate, LaysOutEveryControlWithinItsSize)
{
    const DialogTemplate& t = resources::kMainDialog;
    EXPECT_EQ(t.id, 107);
    EXPECT_EQ(t.cx, 435);
    EXPECT_EQ(t.cy, 236);
    EXPECT_TRUE(CheckDialogTemplate(t).empty());
    bool pageArea = false;
    for (const ControlTemplate& c : t.controls)
        if (c.id == CMainDialog::kIdPageArea) {
            pageArea = true;
            EXPECT_EQ((Rect{c.x, c.y, c.cx, c.cy}), (Rect{7, 40, 220, 190}));
            EXPECT_TRUE(c.style & kStyleHidden);
        }
    EXPECT_TRUE(pageArea);
}

TEST_F(MainWindowTest, OpensWithTheEditorsStateAndTips)
{
    EXPECT_EQ(window.GetWindowText(), "Nimbrel Create");
    EXPECT_EQ(Entries(CMainDialog::kIdItemType), editor.ItemTypeList().Texts());
    EXPECT_EQ(Combo(CMainDialog::kIdItemType).GetWindowText(), "Camera");
    EXPECT_EQ(Entries(CMainDialog::kIdActiveInstance), std::vector<std::string>{"Camera"});
    EXPECT_EQ(Combo(CMainDialog::kIdCameraSource).GetWindowText(), "Camera");
    EXPECT_EQ(Entries(CMainDialog::kIdMouseTarget), (std::vector<std::string>{"Move", "Rotate", "Zoom"}));
    EXPECT_EQ(window.GetDlgItemText(CMainDialog::kIdFrame), "0");
    EXPECT_EQ(window.GetDlgItemText(CMainDialog::kIdTime), "0.00 s");
    EXPECT_TRUE(window.PageWindow("Camera")->IsShown());
    EXPECT_FALSE(window.PageWindow("Wind")->IsShown());
    // The Camera page's boxes show the camera.
    EXPECT_EQ(window.FindDescendant(CCameraPage::kIdPositionX + 2)->GetWindowText(), "-5 m");
    const struct {
        int id;
        const char* tip;
    } tips[] = {
        {CMainDialog::kIdCreate, "Create an instance of current item type."}, {CMainDialog::kIdRemove, "Remove active instance."},
        {CMainDialog::kIdReset, "Time Reset"}, {CMainDialog::kIdRecord, "Record Mode"}, {CMainDialog::kIdPause, "Stop"},
        {CMainDialog::kIdPlay, "Play"}, {CMainDialog::kIdStep, "Frame Advance"},
        {CMainDialog::kIdPreviewSwitch, "Preview on/off switch"},
    };
    for (const auto& t : tips) EXPECT_EQ(driver.ToolTip(Control(t.id)), t.tip) << t.id;
}

TEST_F(MainWindowTest, CreateAndRemoveFollowTheNoneRule)
{
    driver.Click(CMainDialog::kIdCreate);
    EXPECT_EQ(Combo(CMainDialog::kIdActiveInstance).GetCount(), 2);
    EXPECT_EQ(Entries(CMainDialog::kIdCameraSource).size(), 3u);  // two cameras and the fountain
    driver.Click(CMainDialog::kIdRemove);
    driver.Click(CMainDialog::kIdRemove);
    EXPECT_EQ(Entries(CMainDialog::kIdActiveInstance), std::vector<std::string>{"(none)"});
    EXPECT_FALSE(Control(CMainDialog::kIdActiveInstance).IsWindowEnabled());
    EXPECT_FALSE(Control(CMainDialog::kIdRemove).IsWindowEnabled());
    EXPECT_EQ(Entries(CMainDialog::kIdCameraSource), std::vector<std::string>{"Fountain Emitter"});
    EXPECT_FALSE(window.PageWindow("Camera")->FindDescendant(CCameraPage::kIdPositionX)->IsWindowEnabled());
}

TEST_F(MainWindowTest, ChoosingAnItemTypeShowsItsPageAndLists)
{
    ASSERT_TRUE(driver.SelectComboItem(Combo(CMainDialog::kIdItemType), "Particle Group"));
    EXPECT_TRUE(window.PageWindow("Particle Group")->IsShown());
    EXPECT_FALSE(window.PageWindow("Camera")->IsShown());
    EXPECT_EQ(Entries(CMainDialog::kIdActiveInstance), std::vector<std::string>{"NBGROUP"});
    EXPECT_EQ(Entries(CMainDialog::kIdMouseTarget), editor.ManipulatorList().Texts());
    EXPECT_EQ(editor.Preview().DragTarget(), editor.TypeTable().FindType("Particle Group"));
}

TEST_F(MainWindowTest, TypingIntoThePageChangesTheCameraAndTheLists)
{
    ASSERT_TRUE(driver.TypeInto(CCameraPage::kIdName, "Hero"));
    ASSERT_TRUE(driver.TypeInto(CCameraPage::kIdPositionX, "2.5"));
    driver.Tab();
    EXPECT_EQ(Entries(CMainDialog::kIdActiveInstance), std::vector<std::string>{"Hero"});
    EXPECT_EQ(Combo(CMainDialog::kIdCameraSource).GetWindowText(), "Hero");
    EXPECT_DOUBLE_EQ(ActiveCamera().Position().x, 2.5);
    EXPECT_EQ(window.FindDescendant(CCameraPage::kIdPositionX)->GetWindowText(), "2.5 m");
    driver.Click(*window.FindDescendant(CCameraPage::kIdParallel));
    EXPECT_EQ(ActiveCamera().Projection(), kProjectionParallel);
}

TEST_F(MainWindowTest, DraggingInThePreviewMovesTheCameraWithTheCursorHidden)
{
    CPreviewWindow& preview = window.PreviewWindow();
    const double x0 = ActiveCamera().Position().x, y0 = ActiveCamera().Position().y;
    const Point start = preview.ClientToScreen(PreviewCentre());
    driver.MouseDown(preview, PreviewCentre());
    auto& cursor = static_cast<VirtualCursor&>(ctx.GetCursor());
    EXPECT_FALSE(cursor.IsVisible());
    EXPECT_EQ(cursor.GetPos(), editor.Preview().ScreenCentre());
    const unsigned refreshes = editor.Preview().RefreshCount();
    driver.MoveMouseBy(20, 0);
    driver.MoveMouseBy(0, 0);  // on the centre: nothing
    EXPECT_EQ(cursor.GetPos(), editor.Preview().ScreenCentre());
    driver.MouseUp(preview, preview.ScreenToClient(cursor.GetPos()));
    EXPECT_TRUE(cursor.IsVisible());
    EXPECT_EQ(cursor.GetPos(), start);
    // The default camera looks along +z: moving right moves it along +x by 20 steps.
    EXPECT_NEAR(ActiveCamera().Position().x - x0, 20 * 0.01 * editor.ViewingPreferences().Options().gridSpacing, 1e-9);
    EXPECT_EQ(editor.Preview().RefreshCount(), refreshes);  // redrawn, not refreshed
    EXPECT_NE(window.FindDescendant(CCameraPage::kIdPositionX)->GetWindowText(), "0 m");

    // The right button lifts it.
    driver.MouseDown(preview, PreviewCentre(), true);
    driver.MoveMouseBy(0, -10);
    driver.MouseUp(preview, preview.ScreenToClient(cursor.GetPos()), true);
    EXPECT_NEAR(ActiveCamera().Position().y - y0, 10 * 0.01 * editor.ViewingPreferences().Options().gridSpacing, 1e-9);
}

TEST_F(MainWindowTest, TheWheelZoomsOnlyTheDefaultView)
{
    CViewSpec& view = SharedDefaultView();
    const Vector3D savedMin = view.window->min, savedMax = view.window->max;
    const double before = view.window->max.y - view.window->min.y;
    const Point at = window.PreviewWindow().ClientToScreen(PreviewCentre());
    ctx.MouseWheel(at, 2);  // looking through the camera: no change
    EXPECT_DOUBLE_EQ(view.window->max.y - view.window->min.y, before);
    ASSERT_TRUE(editor.SelectCameraSource(-1));
    ctx.MouseWheel(at, 2);
    EXPECT_NEAR((view.window->max.y - view.window->min.y) * 1.21, before, 1e-9);
    view.window->min = savedMin;
    view.window->max = savedMax;
}

TEST_F(MainWindowTest, PlayRunsOnTheWindowTimer)
{
    driver.Click(CMainDialog::kIdPlay);
    EXPECT_EQ(ctx.TimerPeriod(window, CTransport::kFrameTimerId), 33u);
    driver.AdvanceClock(3 * 33);
    EXPECT_EQ(window.GetDlgItemText(CMainDialog::kIdFrame), "3");
    EXPECT_EQ(window.GetDlgItemText(CMainDialog::kIdTime), "0.10 s");
    driver.Click(CMainDialog::kIdPause);
    driver.AdvanceClock(10 * 33);
    EXPECT_EQ(window.GetDlgItemText(CMainDialog::kIdFrame), "3");
    driver.Click(CMainDialog::kIdStep);
    EXPECT_EQ(window.GetDlgItemText(CMainDialog::kIdFrame), "4");
    EXPECT_FALSE(window.Item<CToggleButton>(CMainDialog::kIdStep)->IsPushed());
    driver.Click(CMainDialog::kIdReset);
    EXPECT_EQ(window.GetDlgItemText(CMainDialog::kIdFrame), "0");
    // The preview switch's picture follows its state.
    driver.Click(CMainDialog::kIdPreviewSwitch);
    EXPECT_FALSE(editor.Transport().PreviewOn());
    EXPECT_EQ(window.Item<CButton>(CMainDialog::kIdPreviewSwitch)->GetCheck(), 0);
}

TEST_F(MainWindowTest, RecordAsksThroughAMessageBoxOnlyOverAnExistingFile)
{
    // Into a folder that does not exist yet: it is made, and nothing is asked.
    const fs::path fresh = folder / "new" / "out";
    editor.ProjectOptions().outputDirectory = fresh.string() + "/";
    driver.Click(CMainDialog::kIdRecord);
    EXPECT_EQ(ctx.ActiveWindow(), &window);
    EXPECT_TRUE(window.Item<CToggleButton>(CMainDialog::kIdRecord)->IsPushed());
    driver.Click(CMainDialog::kIdStep);
    driver.Click(CMainDialog::kIdRecord);
    EXPECT_TRUE(fs::exists(fresh / "NBGROUP.nbm"));

    // Over an existing file the question comes first.
    editor.ProjectOptions().outputDirectory = folder.string() + "/";
    { std::ofstream old(folder / "NBGROUP.nbm"); }
    std::string question;
    driver.Then([&] {
        question = ctx.ActiveWindow()->GetDlgItem(CWindowPrompts::kIdMessageText)->GetWindowText();
        EXPECT_FALSE(window.IsWindowEnabled());  // the editor waits for the answer
        driver.Click(kIdNo);
    });
    driver.Click(CMainDialog::kIdRecord);
    EXPECT_EQ(question, "Are you sure you want to record over existing .NBM files for current particle groups?");
    EXPECT_FALSE(window.Item<CToggleButton>(CMainDialog::kIdRecord)->IsPushed());
    EXPECT_TRUE(window.IsWindowEnabled());

    driver.Then([&] { driver.Click(kIdYes); });
    driver.Click(CMainDialog::kIdRecord);
    EXPECT_TRUE(window.Item<CToggleButton>(CMainDialog::kIdRecord)->IsPushed());
    driver.Click(CMainDialog::kIdStep);
    driver.Click(CMainDialog::kIdReset);  // ends the recording
    EXPECT_FALSE(window.Item<CToggleButton>(CMainDialog::kIdRecord)->IsPushed());
    EXPECT_TRUE(fs::exists(folder / "NBGROUP.nbm"));
}

TEST_F(MainWindowTest, AboutShowsTheStringTableLines)
{
    std::vector<std::string> lines;
    driver.Then([&] {
        auto* list = static_cast<CListBox*>(ctx.ActiveWindow()->GetDlgItem(1302));
        for (int i = 0; list && i < list->GetCount(); ++i) lines.push_back(list->GetText(i));
        driver.PressEnter();
    });
    driver.Click(CMainDialog::kIdAbout);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Nimbrel Create");
    EXPECT_EQ(lines[1], "Particle Animation Plugin for LightWave 3D");
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Build Date: ", 0) == 0; }));
}

TEST_F(MainWindowTest, PixelsOfThePreviewFrameAndPictureButtons)
{
    CImage picture;
    ASSERT_TRUE(PaintWindowTree(window, picture));
    const Rect preview = window.PreviewWindow().GetWindowRect();
    const Rect record = Control(CMainDialog::kIdRecord).GetWindowRect();
    const Rect reset = Control(CMainDialog::kIdReset).GetWindowRect();
    const struct {
        const char* what;
        int x, y;
        Colour colour;
    } cases[] = {
        {"preview frame, top left", preview.left, preview.top, MakeRGB(0, 0, 0)},
        {"preview frame, bottom right", preview.right - 1, preview.bottom - 1, MakeRGB(0, 0, 0)},
        {"preview background", preview.left + 3, preview.top + 3, CPreviewRenderer::kDefaultBackground},
        {"record picture", (record.left + record.right) / 2, (record.top + record.bottom) / 2, MakeRGB(255, 0, 0)},
        {"picture button bevel", reset.left, reset.top, MakeRGB(255, 255, 255)},
        {"picture button face", reset.left + 3, reset.top + 3, MakeRGB(192, 192, 192)},
    };
    for (const auto& c : cases) EXPECT_EQ(picture.GetPixel(c.x, c.y), c.colour) << c.what;
    // The corner text: the live particles and the frame.
    EXPECT_EQ(window.PreviewOverlay(), "0 particles, frame 0");
}

TEST_F(MainWindowTest, TheWindowMatchesItsGolden)
{
    ctx.SetFocus(nullptr);
    CImage picture;
    ASSERT_TRUE(PaintWindowTree(window, picture));
    EXPECT_TRUE(test::MatchesGolden(picture, "main_window"));
}

TEST_F(MainWindowTest, TheCloseBoxActsAsClose)
{
    window.DestroyWindow();
    driver.Click(CMainDialog::kIdPlay);  // no window: nothing happens
    CMainWindow modal(editor);
    driver.Then([&] {
        driver.Click(CMainDialog::kIdPlay);
        driver.AdvanceClock(5 * 33);
        driver.CloseWindow(modal);
    });
    EXPECT_EQ(modal.DoModal(ctx), kIdOk);
    EXPECT_FALSE(editor.Transport().Playing());
    EXPECT_EQ(editor.Transport().FrameText(), "0");  // Close resets
}

}  // namespace

namespace {

TEST_F(MainWindowTest, HelpOpensTheUserGuideWithTheViewerAndSaysWhenItCannot)
{
    std::vector<std::string> opened;
    bool viewerThere = true;
    window.SetHelpOpener([&](const std::string& path, std::string& error) {
        opened.push_back(path);
        if (!viewerThere) error = "no desktop viewer (xdg-open) was found";
        return viewerThere;
    });
    std::string said;
    const auto help = [&] {
        driver.Then([&] { driver.Click(resources::kAboutHelp); });
        if (!viewerThere)
            driver.Then([&] {
                said = ctx.ActiveWindow()->GetDlgItem(CWindowPrompts::kIdMessageText)->GetWindowText();
                driver.PressEnter();
            });
        driver.Then([&] { driver.PressEscape(); });
        driver.Click(CMainDialog::kIdAbout);
    };
    help();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(fs::path(opened[0]).filename(), "user_guide.html");
    EXPECT_TRUE(fs::is_regular_file(opened[0]));
    EXPECT_TRUE(said.empty());

    viewerThere = false;
    help();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_NE(said.find("xdg-open"), std::string::npos) << said;
    EXPECT_NE(said.find(opened[1]), std::string::npos) << said;
    EXPECT_EQ(driver.PendingSteps(), 0u);
}

}  // namespace

namespace {

TEST_F(MainWindowTest, ALargerWindowGivesThePreviewTheRoomAndThePagesKeepTheirSize)
{
    const Rect before = window.GetWindowRect();
    const auto at = [&](int id) { return Control(id).GetWindowRect(); };
    const Rect preview = at(CMainDialog::kIdPreview), close = at(CMainDialog::kIdClose), play = at(CMainDialog::kIdPlay),
               project = at(CMainDialog::kIdProject), timeline = at(CMainDialog::kIdTimeline),
               frame = at(CMainDialog::kIdFrame), name = window.FindDescendant(CPageWindow::kIdName)->GetWindowRect();
    const int areaWidth = editor.Preview().AreaWidth();

    window.MoveWindow({before.left, before.top, before.right + 200, before.bottom + 100});
    EXPECT_EQ(at(CMainDialog::kIdPreview), (Rect{preview.left, preview.top, preview.right + 200, preview.bottom + 100}));
    EXPECT_EQ(editor.Preview().AreaWidth(), areaWidth + 200);
    EXPECT_EQ(at(CMainDialog::kIdClose), close.Offset(200, 100));
    EXPECT_EQ(at(CMainDialog::kIdProject), project.Offset(200, 100));
    EXPECT_EQ(at(CMainDialog::kIdFrame), frame.Offset(200, 100));
    EXPECT_EQ(at(CMainDialog::kIdPlay), play.Offset(0, 100));
    EXPECT_EQ(at(CMainDialog::kIdTimeline), (Rect{timeline.left, timeline.top + 100, timeline.right + 200, timeline.bottom + 100}));
    EXPECT_EQ(window.FindDescendant(CPageWindow::kIdName)->GetWindowRect(), name);
    // The picture is drawn at the new size: the frame's bottom right corner is black.
    CImage picture;
    ASSERT_TRUE(PaintWindowTree(window, picture));
    const Rect grown = at(CMainDialog::kIdPreview);
    EXPECT_EQ(picture.GetPixel(grown.right - 1, grown.bottom - 1), MakeRGB(0, 0, 0));
    EXPECT_EQ(picture.GetPixel(grown.right - 4, grown.bottom - 4), CPreviewRenderer::kDefaultBackground);

    // Never smaller than the dialog: everything goes back to its own place.
    window.MoveWindow({before.left, before.top, before.right - 50, before.bottom - 50});
    EXPECT_EQ(at(CMainDialog::kIdPreview), preview);
    EXPECT_EQ(at(CMainDialog::kIdClose), close);
}

TEST_F(MainWindowTest, TheRememberedPlaceHoldsTheSize)
{
    Rect closed;
    CMainWindow modal(editor);
    modal.SetInitialPosition(Rect{40, 50, 40 + window.GetWindowRect().Width() + 120, 50 + window.GetWindowRect().Height() + 30});
    modal.SetPlacementHandler([&](const Rect& r) { closed = r; });
    driver.Then([&] {
        EXPECT_EQ(modal.GetWindowRect().TopLeft(), (Point{40, 50}));
        EXPECT_EQ(modal.GetWindowRect().Width(), window.GetWindowRect().Width() + 120);
        EXPECT_EQ(modal.PreviewWindow().GetWindowRect().Width(), window.PreviewWindow().GetWindowRect().Width() + 120);
        driver.Click(CMainDialog::kIdClose);
    });
    window.DestroyWindow();
    EXPECT_EQ(modal.DoModal(ctx), kIdOk);
    EXPECT_EQ(closed.Height(), window.GetWindowRect().Height() + 30);
}

}  // namespace

namespace {

TEST_F(MainWindowTest, TheTimelineGoesToAFrameBySliderTypedFrameStepBackAndArrows)
{
    editor.Transport().SetStopFrame(40);
    driver.Click(CMainDialog::kIdReset);
    auto& slider = *window.Item<CFrameSlider>(CMainDialog::kIdTimeline);
    EXPECT_EQ(slider.First(), 0);
    EXPECT_EQ(slider.Last(), 40);
    EXPECT_FALSE(Control(CMainDialog::kIdStepBack).IsWindowEnabled()) << "nothing before the start frame";
    const auto frame = [&] { return editor.Transport().CurrentFrame(); };

    // A press on the slider's right end goes to the stop frame, a drag back to the middle.
    const Rect track = slider.GetClientRect();
    driver.MouseDown(slider, {track.right - 1, track.Height() / 2});
    EXPECT_EQ(frame(), 40);
    driver.MoveMouseTo(slider, {track.Width() / 2, track.Height() / 2});
    driver.MouseUp(slider, {track.Width() / 2, track.Height() / 2});
    EXPECT_EQ(frame(), 20);
    EXPECT_EQ(window.GetDlgItemText(CMainDialog::kIdFrame), "20");
    // The slider has the focus now: Right and End move it.
    driver.PressKey(kKeyRight);
    EXPECT_EQ(frame(), 21);
    driver.PressKey(kKeyEnd);
    EXPECT_EQ(frame(), 40);
    driver.PressKey(kKeyHome);
    EXPECT_EQ(frame(), 0);
    ASSERT_TRUE(editor.GoToFrame(20));

    // A frame typed into the Frame field, then Enter; text that is no frame changes nothing.
    ASSERT_TRUE(driver.TypeInto(CMainDialog::kIdFrame, "7"));
    EXPECT_EQ(frame(), 20) << "only Enter goes there";
    driver.PressEnter();
    EXPECT_EQ(frame(), 7);
    EXPECT_EQ(slider.Pos(), 7);
    ASSERT_TRUE(driver.TypeInto(CMainDialog::kIdFrame, "soon"));
    driver.PressEnter();
    EXPECT_EQ(frame(), 7);
    EXPECT_EQ(window.GetDlgItemText(CMainDialog::kIdFrame), "7");
    ASSERT_TRUE(driver.TypeInto(CMainDialog::kIdFrame, "12"));
    driver.Tab();  // left without Enter: the field shows the frame again
    EXPECT_EQ(frame(), 7);
    EXPECT_EQ(window.GetDlgItemText(CMainDialog::kIdFrame), "7");

    // The step back button, and Left and Right while the preview has the focus.
    driver.Click(CMainDialog::kIdStepBack);
    EXPECT_EQ(frame(), 6);
    driver.Click(window.PreviewWindow());
    driver.PressKey(kKeyLeft);
    driver.PressKey(kKeyLeft);
    EXPECT_EQ(frame(), 4);
    driver.PressKey(kKeyRight);
    EXPECT_EQ(frame(), 5);

    // Recording goes forward only.
    driver.Click(CMainDialog::kIdRecord);
    ASSERT_TRUE(editor.Transport().RecordPushed());
    EXPECT_FALSE(slider.IsWindowEnabled());
    EXPECT_FALSE(Control(CMainDialog::kIdStepBack).IsWindowEnabled());
    driver.Click(window.PreviewWindow());
    driver.PressKey(kKeyLeft);
    EXPECT_EQ(frame(), 5);
    driver.Click(CMainDialog::kIdRecord);
    EXPECT_TRUE(slider.IsWindowEnabled());

    // Without a stop frame the timeline reaches as far as time has gone.
    editor.Transport().SetStopFrame(0);
    for (const char* typed : {"60", "10"}) {
        ASSERT_TRUE(driver.TypeInto(CMainDialog::kIdFrame, typed));
        driver.PressEnter();
    }
    EXPECT_EQ(slider.Last(), 60);
    EXPECT_EQ(slider.Pos(), 10);
}

}  // namespace
