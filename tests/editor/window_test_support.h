// What the window tests of the editor share: the eight page models with a world and a sink
// that records their notifications, a window context with scripted prompts and a driver, a
// top-level window standing in for the main dialog with its page area, and a temporary
// folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/page_windows.h"
#include "editor/standard_pages.h"
#include "platform/ui/dialog.h"
#include "platform/ui/scripted_prompts.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_driver.h"
#include "project/item_type_table.h"
#include "project/view_options.h"
#include "simulation/simulation_world.h"
#include "support/test_helpers.h"

namespace nimbrel::test_support {

inline std::filesystem::path NewTempFolder(const char* what)
{
    static std::atomic<unsigned> counter{0};
    const auto path = std::filesystem::temp_directory_path() /
                      (std::string("nimbrel-") + what + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// The main dialog's stand-in: one field before the page area, so the focus can leave a page.
inline constexpr ControlTemplate kHostControls[] = {
    {9001, ControlKind::kEdit, "", 240, 10, 60, 12, 0},
};
inline constexpr DialogTemplate kHostTemplate{9107, "Host", 435, 236, 0, kHostControls};
// The page area of the main dialog, in dialog units.
inline constexpr Rect kPageAreaDlu{7, 40, 227, 230};

class PageWindowTest : public ::testing::Test {
protected:
    PageWindowTest()
    {
        AddStandardPages(table, world, options, &sink);
        ctx.SetPrompts(&prompts);
        host.Create(ctx);
    }
    ~PageWindowTest() override
    {
        EXPECT_EQ(driver.PendingSteps(), 0u);
        window.reset();
        host.DestroyWindow();
        table.ClearAllInstances();
    }

    CItemPage& Page(const char* type) { return *table.FindType(type); }
    // Creates `count` instances proposed under the type's name and makes the first active.
    std::vector<std::string> CreateInstances(const char* type, int count)
    {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            std::string name = Page(type).GetTypeName();
            Page(type).CreateInstance(name);
            names.push_back(name);
        }
        if (!names.empty()) Page(type).SetActiveInstance(names.front());
        return names;
    }
    // The page's window over the page area, after `count` instances were created.
    CPageWindow& Open(const char* type, int count = 1)
    {
        CreateInstances(type, count);
        window = CreatePageWindow(Page(type), host, DluToPixels(kPageAreaDlu), services);
        EXPECT_NE(window, nullptr);
        sink.sent.clear();
        return *window;
    }
    template <typename T = CProjectItem>
    T* Active(const char* type)
    {
        return dynamic_cast<T*>(Page(type).ActiveInstance());
    }
    CWnd& Control(int id) { return *window->GetDlgItem(id); }
    int FocusId() const { return ctx.GetFocus() ? ctx.GetFocus()->GetDlgCtrlID() : 0; }

    CSimulationWorld world;
    CViewOptions options;
    CItemTypeTable table;
    test::RecordingSink sink;
    ScriptedPrompts prompts;
    CUiContext ctx;
    CUiDriver driver{ctx};
    CDialog host{kHostTemplate};
    PageWindowServices services;
    std::unique_ptr<CPageWindow> window;
};

}  // namespace nimbrel::test_support
