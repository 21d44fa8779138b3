// View specifications and their normalisation: the rotation onto +z, zoom, the set-up
// operations, and window corners landing on the corners of the canonical volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/matrix4d.h"
#include "geometry/rotation.h"
#include "preview/preview_renderer.h"
#include "preview/view_spec.h"
#include "preview/view_volume.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::ExpectNear;

namespace {

}  // namespace

TEST(ViewSpec, RotationTurnsAnyViewDirectionOntoZAndUpOntoY)
{
    const Vector3D orientations[] = {{0.7, 0.4, 0.0}, {-2.5, -1.2, 0.3}, {3.0, 0.9, -1.0}, {0.0, 1.5, 0.0},
                                     {1.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    for (const Vector3D& hpb : orientations) {
        SCOPED_TRACE(testing::Message() << "hpb " << hpb.x << " " << hpb.y << " " << hpb.z);
        CViewSpec view;
        view.SetOrientation(hpb.x, hpb.y, hpb.z);
        const Matrix4D r = ViewRotation(view.VPN, view.VUP);
        ExpectNear(TransformPoint(view.VPN, r), {0.0, 0.0, 1.0});
        const Vector3D up = TransformPoint(view.VUP, r);
        EXPECT_NEAR(up.x, 0.0, 1e-12);
        EXPECT_GT(up.y, 0.0);
        // The heading, pitch and bank turn the defaults as a whole: PRP stays opposite VPN.
        ExpectNear(view.PRP, -view.VPN);
    }
}

TEST(ViewSpec, ZoomSetsTheWindowHeightAndIgnoresBadValues)
{
    CPerspectiveViewVolume window({-3.0, 0.0, -1.0}, {1.0, 2.0, 1.0}, kClipAll);
    CViewSpec view;
    view.window = &window;
    view.SetZoom(4.0);
    // Centre (-1, 1) and aspect 2 are kept; the half height becomes 1/4.
    ExpectNear(window.min, {-1.5, 0.75, -1.0});
    ExpectNear(window.max, {-0.5, 1.25, 1.0});

    const double bad[] = {0.0, -1.0, -1e-300, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (double z : bad) {
        view.SetZoom(z);
        EXPECT_EQ(window.min, (Vector3D{-1.5, 0.75, -1.0})) << z;
        EXPECT_EQ(window.max, (Vector3D{-0.5, 1.25, 1.0})) << z;
    }
    // Without a window there is nothing to change, and nothing breaks.
    CViewSpec bare;
    bare.SetZoom(2.0);
    EXPECT_EQ(bare.window, nullptr);
}

TEST(ViewSpec, MatrixAndQuaternionSetUpsAgree)
{
    const Vector3D position{1.0, 2.0, -3.0};
    const Quaternion q = QuaternionFromHPB({0.6, -0.3, 0.2});
    CPerspectiveViewVolume w1, w2;
    CViewSpec a, b;
    a.window = &w1;
    b.window = &w2;
    a.SetFromPositionQuaternion(position, q, 2.5);
    // The matrix's scale is the zoom.
    b.SetFromMatrix(ComposeTransform(position, q, {2.5, 2.5, 2.5}));
    ExpectNear(a.VRP, b.VRP);
    ExpectNear(a.VPN, b.VPN);
    ExpectNear(a.PRP, b.PRP);
    ExpectNear(a.VUP / Length(a.VUP), b.VUP);
    ExpectNear(w1.max, w2.max);
    ExpectNear(a.VRP + a.PRP, position);
    EXPECT_NEAR(w1.max.y, 0.4, 1e-12);
}

TEST(ViewSpec, SharedDefaultView)
{
    const CViewSpec& view = SharedDefaultView();
    EXPECT_EQ(&view, &SharedDefaultView());
    EXPECT_EQ(view.VRP, (Vector3D{0.0, 1.0, -3.0}));
    EXPECT_EQ(view.VPN, (Vector3D{0.0, 0.0, 1.0}));
    EXPECT_EQ(view.PRP, (Vector3D{0.0, 0.0, -1.0}));
    EXPECT_EQ(view.projection, kProjectionPerspective);
    ASSERT_NE(view.window, nullptr);
    EXPECT_EQ(view.window->planeFlags, 47u);
    EXPECT_EQ(view.window->min.y, -1.0);
    EXPECT_EQ(view.window->max.z, 1.0);
}

// The window's corners on the view plane (and at F and B for a parallel view) land on the
// corners of the canonical volume, for a turned view with an off-centre window.
TEST(ViewNormalisation, WindowCornersMapToTheCanonicalVolume)
{
    for (int16_t projection : {kProjectionPerspective, kProjectionParallel}) {
        SCOPED_TRACE(projection);
        CPerspectiveViewVolume window({-0.5, -1.0, -2.0}, {1.5, 0.5, 4.0}, kClipAll);
        CViewSpec view;
        view.window = &window;
        view.projection = projection;
        view.SetOrientation(0.8, -0.5, 0.25);
        view.SetPosition(2.0, 1.0, -4.0);
        Vector3D up = view.VUP - view.VPN * Dot(view.VUP, view.VPN);
        Normalize(up);
        const Vector3D right = Cross(up, view.VPN);
        auto onWindow = [&](double u, double v, double n) { return view.VRP + right * u + up * v + view.VPN * n; };

        CPreviewRenderer renderer;
        renderer.SetView(view);
        const Matrix4D& n = renderer.NormalisingMatrix();
        const CViewVolume* clip = renderer.ClipVolume();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Kind(), projection);
        if (projection == kProjectionParallel) {
            ExpectNear(TransformPoint(onWindow(1.5, 0.5, -2.0), n), {1.0, 1.0, 0.0});
            ExpectNear(TransformPoint(onWindow(-0.5, -1.0, 4.0), n), {0.0, 0.0, 1.0});
        } else {
            // PRP is one unit behind VRP: zv = 1 / (1 + B), near plane at (1 + F) / (1 + B).
            const double zv = 1.0 / 5.0;
            ExpectNear(clip->max, {zv, zv, 1.0});
            EXPECT_NEAR(clip->min.z, -1.0 / 5.0, 1e-12);
            ExpectNear(TransformPoint(onWindow(1.5, 0.5, 0.0), n), {zv, zv, zv});
            ExpectNear(TransformPoint(onWindow(-0.5, -1.0, 0.0), n), {-zv, -zv, zv});
            ExpectNear(TransformPoint(view.VRP + view.PRP, n), {0.0, 0.0, 0.0});
        }
    }
}
