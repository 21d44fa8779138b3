// The module's holder and activation against the stand-in host: the version check, the
// host's items listed for the run and forgotten after it, the frame rate, the playback
// plug-in's global on OK, one editor kept between activations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/main_dialog.h"
#include "shell/module.h"
#include "platform/layout/stand_in_host.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/ui_types.h"
#include "platform/ui/window.h"
#include "project/layout_items.h"
#include "simulation/positioned_actor.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

class ActivationTest : public ::testing::Test {
protected:
    ActivationTest()
        : folder_(fs::temp_directory_path() / ("nimbrel_module_" + std::to_string(getpid()))), data_(folder_)
    {
        host_.AddItem(NB_ITEM_OBJECT, "Box");
        host_.AddItem(NB_ITEM_LIGHT, "Light");
        host_.AddItem(NB_ITEM_CAMERA, "Camera");
        host_.SetFrameRate(24.0);
        host_.SetContentDirectory(folder_.string());
        host_.Install();
    }
    ~ActivationTest() override
    {
        data_.editor.reset();
        SetHostFrameRate(30.0);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    int Activate(long version) { return nimbrel::Activate(version, &CStandInHost::Global, nullptr, data_); }

    fs::path folder_;
    CStandInHost host_;
    ModuleData data_;
};

}  // namespace

TEST_F(ActivationTest, OldHostVersionIsRefusedBeforeAnything)
{
    int runs = 0;
    data_.modalRun = [&](CMainDialog&) { ++runs; return kIdOk; };
    EXPECT_EQ(Activate(2), NB_AFUNC_BADVERSION);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(data_.editor, nullptr);
}

TEST_F(ActivationTest, RunSeesTheHostItemsAndTheFrameRate)
{
    std::vector<std::string> listed;
    double fps = 0.0;
    data_.modalRun = [&](CMainDialog& editor) {
        for (auto& e : LayoutItemList) listed.push_back(e.name);
        fps = editor.Transport().FramesPerSecond();
        return kIdCancel;
    };
    EXPECT_EQ(Activate(3), NB_AFUNC_OK);
    EXPECT_EQ(listed, (std::vector<std::string>{"Box", "Light", "Camera"}));
    EXPECT_EQ(fps, 24.0);
    EXPECT_DOUBLE_EQ(HostHalfFrame(), 0.5 / 24.0);
    EXPECT_TRUE(LayoutItemList.Empty());
    EXPECT_EQ(host_.PlayServicesCalls(), 0);  // cancelled
}

TEST_F(ActivationTest, OkCallsThePlaybackGlobalAndTheEditorIsKept)
{
    CMainDialog* first = nullptr;
    data_.modalRun = [&](CMainDialog& editor) {
        first = &editor;
        editor.SetUp();
        return editor.Close();
    };
    EXPECT_EQ(Activate(3), NB_AFUNC_OK);
    EXPECT_EQ(host_.PlayServicesCalls(), 1);

    // The playback plug-in is optional.
    host_.SetOffersPlayServices(false);
    CMainDialog* second = nullptr;
    data_.modalRun = [&](CMainDialog& editor) {
        second = &editor;
        return kIdOk;
    };
    EXPECT_EQ(Activate(4), NB_AFUNC_OK);
    EXPECT_EQ(second, first);
    EXPECT_EQ(host_.PlayServicesCalls(), 1);
}

TEST_F(ActivationTest, FailedRunStillRestoresAndReturnsNormally)
{
    const fs::path before = fs::current_path();
    data_.modalRun = [&](CMainDialog&) -> int {
        fs::current_path(fs::temp_directory_path());
        throw std::runtime_error("window framework failure");
    };
    EXPECT_EQ(Activate(3), NB_AFUNC_OK);
    EXPECT_TRUE(LayoutItemList.Empty());
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(host_.PlayServicesCalls(), 0);
}

TEST(ModuleHooks, IdleDeliversTheFrameworkQueueAndHostMessagesPassThrough)
{
    struct Counter : CWnd {
        LResult WindowProc(Msg msg, WParam w, LParam l) override
        {
            if (msg == NM_USER + 7) ++received;
            return CWnd::WindowProc(msg, w, l);
        }
        int received = 0;
    };
    EXPECT_EQ(FilterHostMessage(nullptr), 0);
    EXPECT_EQ(ProcessIdle(), 0);  // no framework installed

    CUiContext ui;
    Counter wnd;
    ASSERT_TRUE(wnd.CreateTopLevel(ui, Rect{0, 0, 10, 10}));
    SetModuleUiContext(&ui);
    ASSERT_TRUE(wnd.PostMessage(NM_USER + 7));
    EXPECT_EQ(wnd.received, 0);
    EXPECT_EQ(ProcessIdle(), 1);
    EXPECT_EQ(wnd.received, 1);
    EXPECT_EQ(ProcessIdle(), 0);
    SetModuleUiContext(nullptr);
}
