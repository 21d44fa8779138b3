// Cameras: the view through them, aiming at a host target, riding on a host parent, their
// project file keys, their icon, and the Camera page's bindings, lists and manipulators.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "editor/camera_item.h"
#include "editor/camera_page.h"
#include "geometry/rotation.h"
#include "platform/layout/stand_in_host.h"
#include "project/manipulator.h"
#include "preview/preview_renderer.h"
#include "project/block_stream.h"
#include "project/layout_items.h"
#include "project/program_lists.h"
#include "project/view_options.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::RecordingSink;
using nimbrel::test::ExpectNear;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A host scene with an object "Ball" and a light "Lamp", listed in LayoutItemList.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.Install();
        ball = host.AddItem(NB_ITEM_OBJECT, "Ball");
        lamp = host.AddItem(NB_ITEM_LIGHT, "Lamp");
        FillLayoutItemList();
    }
    void TearDown() override
    {
        EmptyLayoutItemList();
        host.Uninstall();
    }

    std::string Written(CCamera& camera)
    {
        std::ostringstream out;
        BlockStream writer(out);
        camera.Write(writer);
        return out.str();
    }
    void ReadInto(CCamera& camera, const std::string& text)
    {
        std::istringstream in(text);
        BlockStream reader(in);
        EXPECT_EQ(camera.Read(reader), BS_END_OF_FILE);
    }

    CStandInHost host;
    HostItemID ball = nullptr;
    HostItemID lamp = nullptr;
};

}  // namespace

TEST_F(CameraTest, ViewSitsAtTheCameraAndSwitchesWindowWithTheProjection)
{
    CCamera camera;
    camera.Apply(0.0);
    const CViewSpec& view = camera.View();
    ExpectNear(view.VRP, {0, 1, -4});
    ExpectNear(view.VPN, {0, 0, 1});
    ASSERT_EQ(view.window, &camera.PerspectiveWindow());
    EXPECT_EQ(view.projection, kProjectionPerspective);
    EXPECT_NEAR(view.window->max.y, 1 / 3.2, 1e-15);
    EXPECT_EQ(view.window->planeFlags, 15u);

    ASSERT_TRUE(camera.SetProjection(kProjectionParallel));
    EXPECT_FALSE(camera.SetProjection(3));
    camera.Zoom() = 2.0;
    camera.Apply(0.0);
    ASSERT_EQ(view.window, &camera.ParallelWindow());
    EXPECT_EQ(view.projection, kProjectionParallel);
    EXPECT_EQ(view.window->planeFlags, 15u);

    // A parallel projection along +z whose window is 1/zoom high on either side of the view
    // reference point: the top edge maps to y = 1 at any depth.
    CPreviewRenderer renderer;
    renderer.SetView(view);
    for (double depth : {0.0, 5.0, 50.0}) {
        const Vector3D top = TransformPoint(view.VRP + Vector3D(0, 0.5, depth), renderer.NormalisingMatrix());
        EXPECT_NEAR(top.y, 1.0, 1e-12) << depth;
        EXPECT_NEAR(top.x, 0.5, 1e-12) << depth;
    }
}

// Aiming keeps the camera's bank; straight above or below there is no direction to turn to.
TEST_F(CameraTest, TargetAimsHeadingAndPitch)
{
    struct Case {
        const char* name;
        Vector3D offset;  // target minus camera position
        double heading, pitch;
    };
    const Case cases[] = {
        {"straight above", {0, 10, 0}, 0, 0},
        {"straight below", {0, -3, 0}, 0, 0},
        {"ahead and right", {3, 0, 3}, 45 * kDeg, 0},
        {"ahead and up", {0, 4, 4}, 0, -45 * kDeg},
        {"behind", {0, 0, -2}, 180 * kDeg, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CCamera camera;
        camera.Rotation() = {20 * kDeg, 10 * kDeg, 30 * kDeg};
        host.SetKey(ball, 0, camera.Position() + c.offset, {});
        camera.SetTarget(ball);
        camera.Apply(0.0);
        const Vector3D hpb = HPBFromQuaternion(camera.ViewOrientation());
        EXPECT_NEAR(std::remainder(hpb.x - c.heading, 360 * kDeg), 0.0, 1e-9);
        EXPECT_NEAR(hpb.y, c.pitch, 1e-9);
        EXPECT_NEAR(hpb.z, 30 * kDeg, 1e-9);
        if (c.heading != 0 || c.pitch != 0) {
            Vector3D d = c.offset;
            Normalize(d);
            ExpectNear(camera.View().VPN, d, 1e-9);
        }
    }
}

TEST_F(CameraTest, ParentCarriesTheCameraItsViewAndItsIcon)
{
    host.SetKey(lamp, 0, {10, 0, 0}, {});
    host.SetKey(lamp, 30, {13, 0, 0}, {});  // 3 units per second along +x
    const double scale = 2.0;
    CCamera camera;
    camera.SetParent(lamp);
    camera.SetIconScale(&scale);
    camera.Apply(1.0 / 3.0);
    ExpectNear(camera.WorldPosition(), {11, 1, -5}, 1e-9);
    ExpectNear(camera.WorldVelocity(), {3, 0, 0}, 1e-9);
    ExpectNear(camera.View().VRP, {11, 1, -4}, 1e-9);
    const Matrix4D& m = camera.DrawMatrix();
    EXPECT_NEAR(m.m[3][0], 11, 1e-9);
    EXPECT_NEAR(m.m[0][0], 2.0, 1e-12);

    // The world moves it by Update, without Apply.
    camera.Update(1.0);
    ExpectNear(camera.View().VRP, {13, 1, -4}, 1e-9);
}

TEST_F(CameraTest, KeysRoundTripAndUnknownHostItemsAreDropped)
{
    CCamera camera;
    camera.Position() = {1.5, -2, 3};
    camera.Rotation() = {0.25, -0.5, 1};
    camera.Zoom() = 1.75;
    camera.SetProjection(kProjectionParallel);
    camera.SetParent(lamp);
    camera.SetTarget(ball);
    const std::string text = Written(camera);
    const char* keys[] = {"Position ", "Rotation ", "Zoom ", "Projection 2", "ParentLWItem 1 \"Lamp\"",
                          "TargetLWItem 0 \"Ball\""};
    size_t at = 0;
    for (const char* key : keys) {
        const size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in\n" << text;
        at = found;
    }

    CCamera copy;
    ReadInto(copy, "Unknown 1\r\n" + text);
    EXPECT_EQ(copy.Position(), camera.Position());
    EXPECT_EQ(copy.Rotation(), camera.Rotation());
    EXPECT_EQ(copy.Zoom(), 1.75);
    EXPECT_EQ(copy.Projection(), kProjectionParallel);
    EXPECT_EQ(copy.Parent(), lamp);
    EXPECT_EQ(copy.Target(), ball);

    // The scene no longer has a "Lamp" (it was renamed) nor a "Ball" (removed): a name that
    // is gone reads as none, an item that is gone is not written.
    host.RenameItem(lamp, "Spot");
    FillLayoutItemList();
    CCamera reread;
    ReadInto(reread, text);
    EXPECT_EQ(reread.Parent(), nullptr);
    EXPECT_EQ(reread.Target(), ball);
    host.RemoveItem(ball);
    FillLayoutItemList();
    const std::string rewritten = Written(copy);
    EXPECT_NE(rewritten.find("ParentLWItem 1 \"Spot\""), std::string::npos) << rewritten;
    EXPECT_EQ(rewritten.find("TargetLWItem"), std::string::npos);

    // Values a page would not accept: a zoom below the minimum is raised, a projection that
    // is neither kind is ignored.
    CCamera odd;
    ReadInto(odd, "Zoom 0.001\r\nProjection 7\r\n");
    EXPECT_EQ(odd.Zoom(), CCamera::kMinZoom);
    EXPECT_EQ(odd.Projection(), kProjectionPerspective);
}

TEST_F(CameraTest, IconUsesTheActivePenWhenActiveAndDrawsWithIt)
{
    CViewOptions options;
    options.normalPen = {MakeRGB(10, 20, 30), 0};
    options.dynamicPen = {MakeRGB(250, 240, 0), 0};
    CCamera camera;
    camera.SetName("Camera");
    const double scale = 3.0;
    camera.SetIconScale(&scale);
    camera.Position() = {0, 1, 0};
    camera.Apply(0.0);

    DrawList list;
    EXPECT_EQ(camera.RegisterDrawables(list, options, kDrawActive), 1);
    EXPECT_EQ(camera.Icon().Pen(), CPen(options.dynamicPen.colour, 0));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.First()->priority, CCamera::kActivePriority);
    EXPECT_EQ(camera.RegisterDrawables(list, options, 0), 1);
    EXPECT_EQ(camera.Icon().Pen(), CPen(options.normalPen.colour, 0));
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.First()->priority, 0);

    // Drawn from the default view, the icon inks in its own pen and leaves the pen as it was.
    camera.RegisterDrawables(list, options, kDrawActive);
    CPreviewRenderer renderer;
    ASSERT_TRUE(renderer.CreateOffscreen({0, 0, 120, 90}));
    renderer.SetCurrentView(nullptr);
    const CPen before(MakeRGB(1, 2, 3), 0);
    renderer.OffscreenContext().SelectPen(before);
    camera.Icon().Draw(renderer.OffscreenContext(), renderer);
    EXPECT_EQ(renderer.OffscreenContext().Pen(), before);
    int inked = 0;
    const CImage& image = renderer.Offscreen();
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) inked += image.GetPixel(x, y) == options.dynamicPen.colour;
    EXPECT_GT(inked, 20);
}

TEST_F(CameraTest, PageBindsTheActiveCameraAndShowsItsView)
{
    CViewOptions options;
    options.gridSpacing = 2.0;
    RecordingSink sink;
    CCameraPage page(&options);
    page.SetNotificationSink(&sink);
    EXPECT_EQ(page.GetTypeName(), "Camera");
    EXPECT_EQ(page.TemplateId(), 121);
    std::vector<std::string> modes;
    for (auto& e : page.Manipulators()) modes.push_back(e.name);
    EXPECT_EQ(modes, (std::vector<std::string>{"Move", "Rotate", "Zoom"}));
    EXPECT_EQ(page.ActiveManipulator(), page.Manipulators().FindByName("Move")->object);

    std::string first = "Camera", second = "Camera";
    auto* a = static_cast<CCamera*>(page.CreateInstance(first));
    auto* b = static_cast<CCamera*>(page.CreateInstance(second));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(CameraSourceList().FindByName(second)->object, &b->View());
    EXPECT_EQ(b->IconScale(), &options.gridSpacing);
    EXPECT_FALSE(page.ControlsEnabled());

    page.SetActiveInstance(second);
    EXPECT_TRUE(page.ControlsEnabled());
    ASSERT_EQ(sink.posted.size(), 1u);
    EXPECT_EQ(sink.posted[0].first, NM_SHOW_VIEW_SOURCE);
    EXPECT_EQ(sink.posted[0].second, &b->View());
    EXPECT_DOUBLE_EQ(page.Manipulators().FindByName("Move")->object->step, 0.02);
    EXPECT_EQ(page.PositionBox(2).GetValue(), -5.0);

    // Dragging "Move" right moves the camera along +x; the view follows at once.
    page.DragActive(10, 0, 1);
    EXPECT_NEAR(b->Position().x, 0.2, 1e-12);
    EXPECT_NEAR(b->View().VRP.x, 0.2, 1e-12);
    EXPECT_EQ(a->Position().x, 0.0);

    // "Zoom" stops at the box's minimum.
    page.SetManipulator("Zoom");
    page.DragActive(-1000, 0, 1);
    EXPECT_EQ(b->Zoom(), CCamera::kMinZoom);
    page.ZoomBox().SetValue(0.001);
    EXPECT_EQ(b->Zoom(), CCamera::kMinZoom);

    page.ClickProjection(true);
    EXPECT_EQ(b->Projection(), kProjectionParallel);
    EXPECT_EQ(b->View().window, &b->ParallelWindow());

    // Renaming renames the camera source too.
    sink.sent.clear();
    page.SetNameText("Top");
    page.LeaveNameField();
    EXPECT_EQ(CameraSourceList().FindByObject(&b->View())->name, "Top");
    EXPECT_NE(std::find(sink.sent.begin(), sink.sent.end(), NM_VIEW_SOURCES_CHANGED), sink.sent.end());
    EXPECT_NE(std::find(sink.sent.begin(), sink.sent.end(), NM_NAMES_CHANGED), sink.sent.end());

    // Removing the active camera detaches the boxes and leaves the camera sources.
    EXPECT_TRUE(page.RemoveInstance("Top"));
    EXPECT_FALSE(page.PositionBox(0).IsAttached());
    EXPECT_FALSE(page.ZoomBox().IsAttached());
    EXPECT_EQ(CameraSourceList().FindByName("Top"), nullptr);
    page.DragActive(10, 0, 1);  // no active camera: nothing happens
    page.RemoveAllInstances();
    EXPECT_EQ(CameraSourceList().FindByName(first), nullptr);
}

TEST_F(CameraTest, PageListsHostItemsForParentAndTarget)
{
    RecordingSink sink;
    CCameraPage page;
    page.SetNotificationSink(&sink);
    page.FillHostLists();
    ASSERT_EQ(page.HostChoices().size(), 3u);
    EXPECT_EQ(page.HostChoices()[0].name, "(none)");
    EXPECT_EQ(page.HostChoices()[0].item, nullptr);
    EXPECT_EQ(page.HostChoices()[2].item, lamp);

    std::string name = "Camera";
    auto* camera = static_cast<CCamera*>(page.CreateInstance(name));
    page.SetActiveInstance(name);
    sink.sent.clear();
    page.SelectParentRow(2);
    page.SelectTargetRow(1);
    page.SelectTargetRow(9);  // no such row: ignored
    EXPECT_EQ(camera->Parent(), lamp);
    EXPECT_EQ(camera->Target(), ball);
    EXPECT_EQ(sink.sent, (std::vector<int>{NM_ITEM_CHANGED, NM_ITEM_CHANGED}));

    page.SetActiveInstance("");
    EXPECT_EQ(page.ParentSelection(), 0);
    page.SetActiveInstance(name);
    EXPECT_EQ(page.ParentSelection(), 2);
    EXPECT_EQ(page.TargetSelection(), 1);
    page.SelectParentRow(0);
    EXPECT_EQ(camera->Parent(), nullptr);
    page.RemoveAllInstances();
}

TEST_F(CameraTest, PageDrawsEveryCameraButTheOneThePreviewLooksThrough)
{
    CCameraPage page;
    std::string first = "Camera", second = "Camera";
    CProjectItem* a = page.CreateInstance(first);
    page.CreateInstance(second);
    page.SetActiveInstance(first);
    CViewOptions options;
    DrawList list;
    EXPECT_EQ(page.RegisterAllDrawables({list, options, true, nullptr}), 2);
    list.Clear();
    // Seen from its own centre of projection the icon would be lines across the picture.
    EXPECT_EQ(page.RegisterAllDrawables({list, options, true, a->ViewSource()}), 1);
    page.RemoveAllInstances();
}
