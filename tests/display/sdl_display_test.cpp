// The editor's window through the SDL display with SDL's offscreen video driver (no X): the
// picture presented is the framework's own, and pushed SDL events reach the controls as a user's
// input: a click and typing into a field, a drag in the preview, pressing Play and seeing the
// Frame field move on SDL's clock; a drag on the shader page's key bar runs on relative motion
// and gives the cursor back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "shell/main_dialog.h"
#include "shell/main_window.h"
#include "platform/display/sdl_display.h"
#include "platform/gfx/font.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/window_prompts.h"
#include "editor/camera_item.h"
#include "editor/camera_page.h"
#include "editor/particle_shader_item.h"
#include "editor/particle_shader_page_window.h"
#include "project/directories.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

class SdlDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static std::atomic<unsigned> counter{0};
        folder = fs::temp_directory_path() / ("nimbrel-sdl-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(folder);
        std::string error;
        if (!display.Open(ctx, "offscreen", &error)) GTEST_SKIP() << error;
        ctx.SetFont(std::make_shared<CFont>());
        store = std::make_unique<SettingsStore>(folder / "settings");
        directories = std::make_unique<Directories>(*store);
        prompts = std::make_unique<CWindowPrompts>(ctx);
        editor = std::make_unique<CMainDialog>(*directories, prompts.get());
        window = std::make_unique<CMainWindow>(*editor);
        ASSERT_TRUE(window->Create(ctx));
        display.Sync();
        id = display.WindowId(*window);
        ASSERT_NE(id, 0u);
    }
    void TearDown() override
    {
        if (window) window->DestroyWindow();
        window.reset();
        editor.reset();
        display.Close();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // The centre of a control in the window's client coordinates.
    Point Centre(int id_)
    {
        CWnd* c = window->FindDescendant(id_);
        const Point p = c->ClientToScreen(Point{c->GetClientRect().Width() / 2, c->GetClientRect().Height() / 2});
        return window->ScreenToClient(p);
    }
    void PushButton(Uint32 type, Point p, Uint8 button = SDL_BUTTON_LEFT)
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = p.x;
        e.button.y = p.y;
        SDL_PushEvent(&e);
    }
    void Click(Point p)
    {
        PushButton(SDL_MOUSEBUTTONDOWN, p);
        PushButton(SDL_MOUSEBUTTONUP, p);
    }
    void Motion(Point p, int dx, int dy, Uint32 state)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        // The pointer moves from p by (dx, dy), as a real one reports it.
        e.motion.x = p.x + dx;
        e.motion.y = p.y + dy;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        e.motion.state = state;
        SDL_PushEvent(&e);
    }
    void Key(SDL_Keycode key)
    {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event e{};
            e.type = type;
            e.key.windowID = id;
            e.key.keysym.sym = key;
            SDL_PushEvent(&e);
        }
    }
    void Text(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        SDL_PushEvent(&e);
    }
    CCamera& Camera() { return *static_cast<CCameraPage*>(editor->TypeTable().FindType("Camera"))->ActiveCamera(); }

    fs::path folder;
    CUiContext ctx;
    CSdlDisplay display;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<Directories> directories;
    std::unique_ptr<CWindowPrompts> prompts;
    std::unique_ptr<CMainDialog> editor;
    std::unique_ptr<CMainWindow> window;
    Uint32 id = 0;
};

TEST_F(SdlDisplayTest, PresentsTheFrameworksPicture)
{
    const CImage* shown = display.Picture(*window);
    ASSERT_NE(shown, nullptr);
    CImage painted;
    ASSERT_TRUE(PaintWindowTree(*window, painted));
    ASSERT_EQ(shown->Width(), painted.Width());
    EXPECT_EQ(shown->Pixels(), painted.Pixels());
    EXPECT_GE(display.PresentCount(), 1u);
}

TEST_F(SdlDisplayTest, TypedTextClicksDragsAndPlayArriveAsAUsersInput)
{
    // Type a new name into the Camera page's field.
    Click(Centre(CCameraPage::kIdName));
    Key(SDLK_END);
    Key(SDLK_BACKSPACE);
    Text("X");
    Key(SDLK_TAB);
    display.ProcessEvents();
    EXPECT_EQ(editor->InstanceList().SelectedText(), "CamerX");  // End, Backspace, then X

    // A left drag in the preview moves the camera by the reported motion.
    const double x0 = Camera().Position().x;
    const Point centre = Centre(CMainDialog::kIdPreview);
    PushButton(SDL_MOUSEBUTTONDOWN, centre);
    Motion(centre, 15, 0, SDL_BUTTON_LMASK);
    PushButton(SDL_MOUSEBUTTONUP, centre);
    display.ProcessEvents();
    EXPECT_GT(Camera().Position().x, x0);

    // Play runs on SDL's ticks.
    Click(Centre(CMainDialog::kIdPlay));
    const Uint64 start = SDL_GetTicks64();
    while (window->GetDlgItemText(CMainDialog::kIdFrame) == "0" && SDL_GetTicks64() - start < 3000) display.Pump();
    EXPECT_NE(window->GetDlgItemText(CMainDialog::kIdFrame), "0");
    EXPECT_TRUE(editor->Transport().Playing());
    // What is presented follows.
    display.Sync();
    CImage painted;
    ASSERT_TRUE(PaintWindowTree(*window, painted));
    EXPECT_EQ(display.Picture(*window)->Pixels(), painted.Pixels());
}

TEST_F(SdlDisplayTest, AKeyBarDragRunsOnRelativeMotionAndGivesTheCursorBack)
{
    ASSERT_TRUE(editor->SelectItemType("Particle Shader"));
    window->SyncFromModel();
    auto& page = dynamic_cast<CParticleShaderPageWindow&>(*window->PageWindow("Particle Shader"));
    CColorKeyBar& bar = *page.KeyBar();
    auto& shader = dynamic_cast<CParticleShader&>(*editor->CurrentPage()->ActiveInstance());
    const Rect strip = bar.ColourStripRect();
    const Point marker = window->ScreenToClient(bar.ClientToScreen(Point{bar.MarkerX(0.0), (strip.top + strip.bottom) / 2}));

    PushButton(SDL_MOUSEBUTTONDOWN, marker);
    display.ProcessEvents();
    EXPECT_TRUE(ctx.RelativeMouseMode());
    // The cursor is hidden while the drag runs.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    Motion(marker, 12, 0, SDL_BUTTON_LMASK);
    PushButton(SDL_MOUSEBUTTONUP, marker);
    display.ProcessEvents();
    EXPECT_NEAR(shader.Path().Key(0).value, 12 * bar.ValuePerPixel(), 1e-12);
    EXPECT_FALSE(ctx.RelativeMouseMode());
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

}  // namespace
