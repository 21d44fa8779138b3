// CStandInHost: motion between keys as seen through the item service, and the other services.
#include "platform/layout/stand_in_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/test_helpers.h"

namespace nimbrel {
namespace {

using test::ExpectNear;

constexpr double kPi = 3.14159265358979323846;

Vector3D Param(const HostItemInfo* info, HostItemID item, int code, double time)
{
    double out[3] = {-7, -7, -7};
    info->param(item, code, time, out);
    return {out[0], out[1], out[2]};
}

TEST(StandInHostTest, MovingAndTurningItemBetweenKeys)
{
    CStandInHost host;
    host.SetFrameRate(25);
    const HostItemID ship = host.AddItem(NB_ITEM_OBJECT, "Ship");
    host.SetKey(ship, 10, Vector3D(10, 20, 0), Vector3D(kPi / 2, 0, 0));
    host.SetKey(ship, 0, Vector3D(0, 0, 0), Vector3D(0, 0, 0));
    host.SetKey(ship, 20, Vector3D(10, 20, 30), Vector3D(kPi / 2, kPi / 2, 0));
    host.Install();
    const auto* info = static_cast<const HostItemInfo*>(LookUpHostGlobal(NB_GLOBAL_ITEM_INFO));
    ASSERT_NE(info, nullptr);

    // Frame 5 (0.2 s): half way, heading 45 degrees.
    const double c = std::cos(kPi / 4), s = std::sin(kPi / 4);
    ExpectNear(Param(info, ship, NB_PARAM_WORLD_POSITION, 0.2), Vector3D(5, 10, 0));
    ExpectNear(Param(info, ship, NB_PARAM_RIGHT, 0.2), Vector3D(c, 0, -s));
    ExpectNear(Param(info, ship, NB_PARAM_UP, 0.2), Vector3D(0, 1, 0));
    ExpectNear(Param(info, ship, NB_PARAM_FORWARD, 0.2), Vector3D(s, 0, c));

    // Frame 15: heading 90 degrees, pitched 45 degrees down, so forward points along +x and down.
    ExpectNear(Param(info, ship, NB_PARAM_WORLD_POSITION, 0.6), Vector3D(10, 20, 15));
    ExpectNear(Param(info, ship, NB_PARAM_FORWARD, 0.6), Vector3D(c, -s, 0));
    ExpectNear(Param(info, ship, NB_PARAM_RIGHT, 0.6), Vector3D(0, 0, -1));

    // Outside the keys the nearest key holds; unknown codes and items give zeros.
    ExpectNear(Param(info, ship, NB_PARAM_WORLD_POSITION, -1.0), Vector3D(0, 0, 0));
    ExpectNear(Param(info, ship, NB_PARAM_WORLD_POSITION, 100.0), Vector3D(10, 20, 30));
    ExpectNear(Param(info, ship, 99, 0.2), Vector3D(0, 0, 0));
    ExpectNear(Param(info, reinterpret_cast<HostItemID>(uintptr_t{77}), NB_PARAM_UP, 0.2), Vector3D(0, 0, 0));
}

TEST(StandInHostTest, AnswersEveryService)
{
    CStandInHost host;
    EXPECT_EQ(LookUpHostGlobal(NB_GLOBAL_ITEM_INFO), nullptr);  // not installed yet
    int window = 0;
    host.SetMainWindow(&window, 42);
    host.SetContentDirectory("/lw/content");
    EXPECT_FALSE(host.SetFrameRate(0));
    const HostItemID cam = host.AddItem(NB_ITEM_CAMERA, "Camera");
    const HostItemID obj1 = host.AddItem(NB_ITEM_OBJECT, "A");
    const HostItemID gone = host.AddItem(NB_ITEM_OBJECT, "B");
    const HostItemID obj3 = host.AddItem(NB_ITEM_OBJECT, "C");
    EXPECT_EQ(host.AddItem(7, "bad"), nullptr);
    host.RemoveItem(gone);
    host.Install();

    const auto* display = static_cast<const HostDisplayInfo*>(LookUpHostGlobal(NB_GLOBAL_DISPLAY_INFO));
    const auto* scene = static_cast<const HostSceneInfo*>(LookUpHostGlobal(NB_GLOBAL_SCENE_INFO));
    const auto* items = static_cast<const HostItemInfo*>(LookUpHostGlobal(NB_GLOBAL_ITEM_INFO));
    const auto* dirs = static_cast<const HostDirectoryInfo*>(LookUpHostGlobal(NB_GLOBAL_DIRECTORY_INFO));
    const auto* play = static_cast<const PlayServices*>(LookUpHostGlobal(NB_GLOBAL_PLAY_SERVICES));
    ASSERT_TRUE(display && scene && items && dirs && play);
    EXPECT_EQ(LookUpHostGlobal("No Such Service"), nullptr);

    EXPECT_EQ(display->mainWindow, &window);
    EXPECT_EQ(display->mainThread, 42u);
    EXPECT_EQ(scene->framesPerSecond(), 30.0);
    EXPECT_STREQ(dirs->lookup("Content"), "/lw/content");
    EXPECT_EQ(dirs->lookup("Plugins"), nullptr);
    play->editorClosed();
    EXPECT_EQ(host.PlayServicesCalls(), 1);

    EXPECT_EQ(items->first(NB_ITEM_OBJECT, nullptr), obj1);
    EXPECT_EQ(items->next(obj1), obj3);  // the removed item is skipped
    EXPECT_EQ(items->next(obj3), nullptr);
    EXPECT_EQ(items->first(NB_ITEM_LIGHT, nullptr), nullptr);
    EXPECT_EQ(items->first(NB_ITEM_CAMERA, nullptr), cam);
    EXPECT_STREQ(items->name(cam), "Camera");
    EXPECT_EQ(items->type(cam), NB_ITEM_CAMERA);
    EXPECT_EQ(items->name(gone), nullptr);
    EXPECT_EQ(items->type(gone), -1);

    host.SetOffersDirectoryInfo(false);
    host.SetOffersPlayServices(false);
    EXPECT_EQ(LookUpHostGlobal(NB_GLOBAL_DIRECTORY_INFO), nullptr);
    EXPECT_EQ(LookUpHostGlobal(NB_GLOBAL_PLAY_SERVICES), nullptr);

    host.SetParamLogging(true);
    double out[3];
    items->param(obj1, NB_PARAM_UP, 0.5, out);
    ASSERT_EQ(host.ParamLog().size(), 1u);
    EXPECT_EQ(host.ParamLog()[0].code, NB_PARAM_UP);
    EXPECT_EQ(host.ParamLog()[0].time, 0.5);

    host.Uninstall();
    EXPECT_EQ(GetHostGlobalFunction(), nullptr);
    EXPECT_EQ(items->name(cam), nullptr);  // a kept table answers nothing once uninstalled
}

TEST(StandInHostTest, OneActiveAtATime)
{
    CStandInHost first, second;
    first.SetContentDirectory("/one");
    second.SetContentDirectory("/two");
    first.Install();
    second.Install();
    EXPECT_EQ(CStandInHost::Active(), &second);
    first.Uninstall();  // not active: changes nothing
    const auto* dirs = static_cast<const HostDirectoryInfo*>(LookUpHostGlobal(NB_GLOBAL_DIRECTORY_INFO));
    ASSERT_NE(dirs, nullptr);
    EXPECT_STREQ(dirs->lookup("Content"), "/two");
    {
        CStandInHost temporary;
        temporary.Install();
    }
    EXPECT_EQ(CStandInHost::Active(), nullptr);
    EXPECT_EQ(LookUpHostGlobal(NB_GLOBAL_DIRECTORY_INFO), nullptr);
}

}  // namespace
}  // namespace nimbrel
