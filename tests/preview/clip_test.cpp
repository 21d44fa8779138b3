// Clip volumes: outcodes, the point test with disabled planes, and the segment clip.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "preview/view_volume.h"

using namespace nimbrel;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(ViewVolume, OutcodesOfBothKinds)
{
    const CParallelViewVolume cube({0, 0, 0}, {1, 1, 1}, kClipAll);
    const CPerspectiveViewVolume pyramid({-0.5, -0.5, 0.25}, {0.5, 0.5, 1.0}, kClipAll);
    const struct {
        Vector3D p;
        unsigned parallel, perspective;
    } cases[] = {
        {{0.5, 0.5, 0.5}, 0, 0},
        {{0.5, 1.5, 0.5}, kClipTop, kClipTop},
        {{0.5, -0.6, 0.5}, kClipBottom, kClipBottom},
        {{1.2, 0.5, 0.9}, kClipRight, kClipRight},
        {{-0.95, 0.5, 0.9}, kClipLeft, kClipLeft},
        {{0.5, 0.5, 1.5}, kClipFar, kClipFar},
        {{0.1, 0.1, 0.2}, 0, kClipNear},
        {{0.1, 0.1, -0.2}, kClipNear, kClipAll & ~kClipFar},
        // On a plane is inside.
        {{1.0, 0.0, 1.0}, 0, 0},
        {{kNaN, 0.5, 0.5}, kClipRight | kClipLeft, kClipRight | kClipLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z);
        EXPECT_EQ(cube.Outcode(c.p), c.parallel);
        EXPECT_EQ(pyramid.Outcode(c.p), c.perspective);
        EXPECT_EQ(cube.PointTest(c.p), c.parallel == 0);
    }
    // Disabled planes do not count: the near and far planes of a camera window.
    const CPerspectiveViewVolume sides({-1, -1, 0.25}, {1, 1, 1}, 15);
    EXPECT_TRUE(sides.PointTest({0.0, 0.0, 5.0}));
    EXPECT_TRUE(sides.PointTest({0.0, 0.0, 0.1}));
    EXPECT_FALSE(sides.PointTest({0.0, 0.2, 0.1}));
}

TEST(ViewVolume, SegmentClipMovesTheEndsOntoThePlanes)
{
    const CParallelViewVolume cube({0, 0, 0}, {1, 1, 1}, kClipAll);
    const CPerspectiveViewVolume pyramid({-1, -1, 0.25}, {1, 1, 1}, kClipAll);
    const struct {
        const char* name;
        const CViewVolume* volume;
        Vector3D p0, p1;
        unsigned result;
        Vector3D q0, q1;
    } cases[] = {
        {"inside", &cube, {0.2, 0.2, 0.2}, {0.8, 0.7, 0.6}, kClipVisible, {0.2, 0.2, 0.2}, {0.8, 0.7, 0.6}},
        {"across x", &cube, {-1, 0.5, 0.5}, {2, 0.5, 0.5}, kClipVisible | kClipStartMoved | kClipEndMoved,
         {0, 0.5, 0.5}, {1, 0.5, 0.5}},
        {"corner cut", &cube, {-0.5, 0.5, 0.5}, {0.5, 1.5, 0.5}, kClipVisible | kClipStartMoved | kClipEndMoved,
         {0, 1, 0.5}, {0, 1, 0.5}},
        {"both above", &cube, {0, 2, 0}, {1, 3, 1}, 0, {}, {}},
        {"outside two planes", &cube, {-0.5, 0.6, 0.5}, {0.6, 1.7, 0.5}, 0, {}, {}},
        {"near plane", &pyramid, {0, 0, -1}, {0, 0, 0.5}, kClipVisible | kClipStartMoved, {0, 0, 0.25}, {0, 0, 0.5}},
        {"far plane", &pyramid, {0, 0, 0.5}, {0, 0, 3}, kClipVisible | kClipEndMoved, {0, 0, 0.5}, {0, 0, 1}},
        {"side y = z", &pyramid, {0, 0, 0.5}, {0, 2, 0.5}, kClipVisible | kClipEndMoved, {0, 0, 0.5}, {0, 0.5, 0.5}},
        {"side x = -z", &pyramid, {-2, 0, 0.5}, {0, 0, 0.5}, kClipVisible | kClipStartMoved, {-0.5, 0, 0.5},
         {0, 0, 0.5}},
        {"behind", &pyramid, {0.1, 0, -2}, {-0.1, 0, -1}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3D a = c.p0, b = c.p1;
        const unsigned r = c.volume->ClipSegment(a, b);
        EXPECT_EQ(r, c.result);
        if (r & kClipVisible) {
            EXPECT_NEAR(a.x, c.q0.x, 1e-12);
            EXPECT_NEAR(a.y, c.q0.y, 1e-12);
            EXPECT_NEAR(a.z, c.q0.z, 1e-12);
            EXPECT_NEAR(b.x, c.q1.x, 1e-12);
            EXPECT_NEAR(b.y, c.q1.y, 1e-12);
            EXPECT_NEAR(b.z, c.q1.z, 1e-12);
        }
    }
}

TEST(ViewVolume, SegmentsWithNonFiniteEndsAreRejected)
{
    const CPerspectiveViewVolume pyramid({-1, -1, 0}, {1, 1, 1}, 47);
    const CPerspectiveViewVolume noPlanes({-1, -1, 0}, {1, 1, 1}, 0);
    const double inf = std::numeric_limits<double>::infinity();
    const Vector3D bad[] = {{kNaN, 0, 0.5}, {0, kNaN, 0.5}, {0, 0, kNaN}, {inf, 0, 0.5}, {0, -inf, inf}};
    for (const Vector3D& p : bad) {
        for (const CViewVolume* v : {static_cast<const CViewVolume*>(&pyramid), static_cast<const CViewVolume*>(&noPlanes)}) {
            Vector3D a{0, 0, 0.5}, b = p;
            EXPECT_EQ(v->ClipSegment(a, b), 0u);
            a = p;
            b = {0.1, 0.1, 0.5};
            EXPECT_EQ(v->ClipSegment(a, b), 0u);
        }
    }
}
