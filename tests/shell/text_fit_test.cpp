// Every text of every window fits its box: each static text, button label, check box, radio
// button and group box title of the editor's window (every page), its dialogs and the colour
// dialogs, measured with the real font at scale 1 and 2 against the box it is drawn in; and
// the Active Instance list is wide enough for its longest names.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/particle_group_page_window.h"
#include "editor/particle_shader_page.h"
#include "platform/gfx/device_context.h"
#include "platform/gfx/font.h"
#include "platform/gfx/image.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/button.h"
#include "platform/ui/classic_look.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/static_control.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_driver.h"
#include "platform/ui/window_prompts.h"
#include "project/directories.h"
#include "shell/main_dialog.h"
#include "shell/main_window.h"
#include "support/temp_folder.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

// What does not fit, one line per text: "window / text: needs W x H, has W x H".
class TextMeasure {
public:
    explicit TextMeasure(std::shared_ptr<CFont> font, int scale) : scale_(scale), dc_(&image_)
    {
        dc_.SetFont(std::move(font));
    }

    void Window(CWnd& top)
    {
        const std::string name = top.GetWindowText();
        for (CWnd* child : top.GetChildren()) Walk(*child, name);
    }
    const std::vector<std::string>& Problems() const { return problems_; }
    int Width(const std::string& text) { return Ink(text).x; }
    // The ink of a line drawn at the top left: one past its rightmost and lowest pixels.
    Point Ink(const std::string& text)
    {
        CFont& font = dc_.Font();
        CImage picture(font.TextWidth(text) + 8, font.Height() + 8, MakeRGB(255, 255, 255));
        font.Draw(picture, 0, font.Ascent(), text, MakeRGB(0, 0, 0));
        Point ink{0, 0};
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                if (picture.GetPixel(x, y) != MakeRGB(255, 255, 255)) ink = {std::max(ink.x, x + 1), std::max(ink.y, y + 1)};
        return ink;
    }
    int Height(const std::string& text) { return Ink(text).y; }

private:
    void Walk(CWnd& w, const std::string& where)
    {
        if (auto* s = dynamic_cast<CStatic*>(&w)) Static(*s, where);
        if (auto* b = dynamic_cast<CButton*>(&w)) Button(*b, where);
        for (CWnd* child : w.GetChildren()) Walk(*child, where);
    }
    void Need(const std::string& where, const std::string& text, int needW, int needH, int hasW, int hasH)
    {
        if (needW <= hasW && needH <= hasH) return;
        problems_.push_back(where + " / \"" + text + "\": needs " + std::to_string(needW) + " x " + std::to_string(needH) +
                            ", has " + std::to_string(hasW) + " x " + std::to_string(hasH));
    }
    int LineHeight() { return std::max(dc_.Font().Height(), 1); }
    void Static(CStatic& s, const std::string& where)
    {
        const std::string text = s.GetWindowText();
        if (text.empty() || s.HasStyle(kStyleBlackFrame)) return;
        const Rect r = s.GetClientRect();
        if (s.HasStyle(kStyleSunken)) {
            Need(where, text, Width(text), Height(text), r.Width() - 4 * scale_, r.Height() - 2);
            return;
        }
        int wide = 0, low = 0;
        const std::vector<std::string> lines = classic::LayoutLines(dc_, text, r.Width(), true);
        for (const std::string& line : lines) {
            wide = std::max(wide, Width(line));
            low = std::max(low, Height(line));
        }
        Need(where, text, wide, LineHeight() * static_cast<int>(lines.size() - 1) + low, r.Width(), r.Height());
    }
    void Button(CButton& b, const std::string& where)
    {
        const std::string text = b.GetWindowText();
        if (text.empty()) return;
        const Rect r = b.GetClientRect();
        const bool pushLike = b.HasStyle(kStylePushLike) || b.Kind() == ButtonKind::kPush;
        if (pushLike) {
            if (b.Picture() && !b.Picture()->Empty()) return;
            // Inside the default frame and the bevel.
            Need(where, text, Width(text), Height(text), r.Width() - 6, r.Height() - 4);
        } else if (b.Kind() == ButtonKind::kCheckBox || b.Kind() == ButtonKind::kRadio) {
            Need(where, text, 17 * scale_ + Width(text), Height(text), r.Width(), r.Height());
        } else if (b.Kind() == ButtonKind::kGroupBox) {
            Need(where, text, 10 * scale_ + Width(text), Height(text), r.Width(), r.Height());
        }
    }

    int scale_;
    CImage image_{1, 1};
    CDeviceContext dc_;
    std::vector<std::string> problems_;
};

class TextFit : public ::testing::TestWithParam<int> {
protected:
    TextFit()
    {
        ctx.SetDialogScale(GetParam());
        ctx.SetFont(font);
        editor.ProjectOptions().outputDirectory = folder.string() + "/";
    }
    ~TextFit() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // Opens a modal window with `open`, measures it (and what `inside` opens over it), closes it.
    void Modal(const std::function<void()>& open, const std::function<void()>& inside = {})
    {
        driver.Then([&, inside] {
            measure.Window(*ctx.ActiveWindow());
            if (inside) inside();
            driver.PressEscape();
        });
        open();
    }

    std::shared_ptr<CFont> font = std::make_shared<CFont>(DefaultFontPath(), CFont::kDefaultPixelSize * GetParam());
    fs::path folder = test::NewTempFolder("textfit");
    SettingsStore store{folder / "settings"};
    Directories directories{store};
    CUiContext ctx;
    CUiDriver driver{ctx};
    CWindowPrompts prompts{ctx};
    CMainDialog editor{directories, &prompts};
    CMainWindow window{editor};
    TextMeasure measure{font, GetParam()};
};

TEST_P(TextFit, EveryTextFitsItsBox)
{
    ASSERT_TRUE(window.Create(ctx));
    // A second instance of every type, so the lists hold their longest names.
    for (auto& entry : editor.TypeTable().Pages()) {
        ASSERT_TRUE(editor.SelectItemType(entry.name));
        editor.Create();
        editor.Create();
    }
    window.SyncFromModel();
    measure.Window(window);  // every page lies in it, shown or not
    // The preview draws its grid labels in the window's font, as large as the scale.
    EXPECT_EQ(editor.Preview().Renderer().OffscreenContext().Font().PixelSize(), font->PixelSize());

    // The Active Instance list shows its longest name whole (beside the drop button).
    auto* instances = window.Item<CComboBox>(CMainDialog::kIdActiveInstance);
    ASSERT_NE(instances, nullptr);
    for (auto& entry : editor.TypeTable().Pages()) {
        ASSERT_TRUE(editor.SelectItemType(entry.name));
        window.SyncFromModel();
        for (int i = 0; i < instances->GetCount(); ++i) {
            const std::string text = instances->GetLBText(i);
            EXPECT_LE(measure.Width(text) + 3 * GetParam(),
                      instances->GetClientRect().Width() - classic::kScrollBarWidth * GetParam())
                << text;
        }
    }

    Modal([&] { driver.Click(CMainDialog::kIdProject); });
    Modal([&] { driver.Click(CMainDialog::kIdView); },
          [&] { Modal([&] { driver.Click(1112); }); });  // the colour dialog of "Normal..."
    Modal([&] { driver.Click(CMainDialog::kIdAbout); });
    // The bake's progress window with the longest frame numbers it shows, then the Messages
    // dialog that tells of its Cancel.
    editor.Transport().SetStopFrame(99999);
    window.SetBakeSlice(0);
    for (int window = 0; window < 2; ++window)
        driver.Then([&] {
            measure.Window(*ctx.ActiveWindow());
            driver.PressEscape();
        });
    driver.Click(CMainWindow::kIdBake);
    ASSERT_TRUE(editor.SelectItemType("Particle Group"));
    window.SyncFromModel();
    // Every particle type's description and child page.
    Modal([&] { driver.Click(*window.PageWindow("Particle Group")->GetDlgItem(CParticleGroupPageWindow::kIdProperties)); },
          [&] {
              for (int radio : {1209, 1210, 1212, 1211}) {
                  driver.Click(radio);
                  measure.Window(*ctx.ActiveWindow());
              }
          });
    ASSERT_TRUE(editor.SelectItemType("Particle Shader"));
    window.SyncFromModel();
    Modal([&] {
        driver.Click(*window.PageWindow("Particle Shader")->GetDlgItem(CParticleShaderPage::kEditColorPathButton));
    });
    EXPECT_EQ(driver.PendingSteps(), 0u);

    for (const std::string& p : measure.Problems()) ADD_FAILURE() << "clipped at scale " << GetParam() << ": " << p;
    window.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Scales, TextFit, ::testing::Values(1, 2));

}  // namespace
