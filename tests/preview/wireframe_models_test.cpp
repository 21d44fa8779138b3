// The shared wireframe models: point and segment counts, the sphere's strokes and cone rims.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "preview/wireframe_models.h"
#include "support/test_helpers.h"

using namespace nimbrel;
using nimbrel::test::ExpectNear;

namespace {

constexpr double kPi = std::numbers::pi;

}  // namespace

TEST(WireframeModels, PointsAndSegmentCounts)
{
    EXPECT_EQ(ArrowModel().points.size(), 6u);
    EXPECT_EQ(ArrowModel().SegmentCount(), 7u);
    EXPECT_EQ(CubeModel().points.size(), 8u);
    EXPECT_EQ(CubeModel().SegmentCount(), 12u);
    const WireframeModel& sphere = SphereModel();
    ASSERT_EQ(sphere.points.size(), 8u * 51 + 17);
    EXPECT_EQ(sphere.SegmentCount(), 8u * 50 + 16);
    ASSERT_EQ(sphere.strokes.size(), 9u);
    for (const Vector3D& p : sphere.points) EXPECT_NEAR(Length(p), 1.0, 1e-12);
    // Meridian 2 lies at 45 degrees and is closed; the equator is the last stroke, in z = 0.
    const auto& meridian = sphere.strokes[2];
    ExpectNear(sphere.points[sphere.indices[meridian.first]], sphere.points[sphere.indices[meridian.first + 50]]);
    ExpectNear(sphere.points[sphere.indices[meridian.first + 25]], {0, 0, -1});
    ExpectNear(sphere.points[sphere.indices[meridian.first + 13]],
               {std::cos(kPi / 4) * std::sin(2 * kPi * 13 / 50), std::sin(kPi / 4) * std::sin(2 * kPi * 13 / 50),
                std::cos(2 * kPi * 13 / 50)});
    EXPECT_EQ(sphere.points[sphere.indices[sphere.strokes[8].first + 4]].z, 0.0);
    ExpectNear(ConeRimPoint(4, 16, 0.5), {0, std::sin(0.5), std::cos(0.5)});
}
