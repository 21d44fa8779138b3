// The editor in its window with no display, for the window tests of the host: a window context
// with the default font and a driver, the real prompts, an editor whose settings and output go
// to a temporary folder, and its main window, open.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/camera_item.h"
#include "editor/camera_page.h"
#include "editor/window_test_support.h"
#include "shell/main_dialog.h"
#include "shell/main_window.h"
#include "platform/gfx/font.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_driver.h"
#include "platform/ui/window_prompts.h"
#include "project/directories.h"

namespace nimbrel::test {

class MainWindowFixture : public ::testing::Test {
protected:
    MainWindowFixture()
    {
        ctx.SetFont(std::make_shared<CFont>());
        editor.ProjectOptions().outputDirectory = folder.string() + "/";
        EXPECT_TRUE(window.Create(ctx));
    }
    ~MainWindowFixture() override
    {
        window.DestroyWindow();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    CComboBox& Combo(int id) { return *window.Item<CComboBox>(id); }
    std::vector<std::string> Entries(int id)
    {
        std::vector<std::string> out;
        for (int i = 0; i < Combo(id).GetCount(); ++i) out.push_back(Combo(id).GetLBText(i));
        return out;
    }
    CWnd& Control(int id) { return *window.GetDlgItem(id); }
    CCamera& ActiveCamera() { return *static_cast<CCameraPage*>(editor.TypeTable().FindType("Camera"))->ActiveCamera(); }
    Point PreviewCentre() { return {window.PreviewWindow().GetClientRect().Width() / 2, window.PreviewWindow().GetClientRect().Height() / 2}; }

    std::filesystem::path folder = test_support::NewTempFolder("window");
    SettingsStore store{folder / "settings"};
    Directories directories{store};
    CUiContext ctx;
    CUiDriver driver{ctx};
    CWindowPrompts prompts{ctx};
    CMainDialog editor{directories, &prompts};
    CMainWindow window{editor};
};

}  // namespace nimbrel::test
