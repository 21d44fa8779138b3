// Construction of the shared wireframe models and their drawing through the renderer.
#include "preview/wireframe_models.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "preview/preview_renderer.h"

namespace nimbrel {

namespace {

void AddStroke(WireframeModel& model, std::initializer_list<uint16_t> polyline)
{
    model.strokes.push_back({static_cast<uint16_t>(model.indices.size()), static_cast<uint16_t>(polyline.size())});
    model.indices.insert(model.indices.end(), polyline);
}

// A run of `count` consecutive points, from `first`, as one polyline.
void AddRunStroke(WireframeModel& model, uint16_t first, uint16_t count)
{
    model.strokes.push_back({static_cast<uint16_t>(model.indices.size()), count});
    for (uint16_t i = 0; i < count; ++i) model.indices.push_back(static_cast<uint16_t>(first + i));
}

WireframeModel BuildArrow()
{
    WireframeModel m;
    m.points = {{0.0, 0.0, 1.0},    {0.0, 0.05, 0.9}, {-0.075, -0.05, 0.9},
                {0.075, -0.05, 0.9}, {0.0, 0.0, 0.9},  {0.0, 0.0, 0.0}};
    AddStroke(m, {4, 5});        // shaft
    AddStroke(m, {0, 1});        // tip to the head base
    AddStroke(m, {0, 2});
    AddStroke(m, {0, 3});
    AddStroke(m, {1, 2, 3, 1});  // head base triangle
    return m;
}

WireframeModel BuildSphere()
{
    constexpr double pi = std::numbers::pi;
    WireframeModel m;
    for (int meridian = 0; meridian < kSphereMeridians; ++meridian) {
        const double theta = meridian * pi / kSphereMeridians;
        const uint16_t first = static_cast<uint16_t>(m.points.size());
        for (int k = 0; k <= kSphereMeridianSegments; ++k) {
            const double phi = 2.0 * pi * k / kSphereMeridianSegments;
            m.points.push_back({std::cos(theta) * std::sin(phi), std::sin(theta) * std::sin(phi), std::cos(phi)});
        }
        AddRunStroke(m, first, kSphereMeridianSegments + 1);
    }
    const uint16_t first = static_cast<uint16_t>(m.points.size());
    for (int k = 0; k <= kSphereEquatorSegments; ++k) {
        const double psi = 2.0 * pi * k / kSphereEquatorSegments;
        m.points.push_back({std::cos(psi), std::sin(psi), 0.0});
    }
    AddRunStroke(m, first, kSphereEquatorSegments + 1);
    return m;
}

WireframeModel BuildCube()
{
    WireframeModel m;
    m.points = {{-1, -1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, -1, -1},
                {-1, 1, -1},  {-1, 1, 1},  {1, 1, 1},  {1, 1, -1}};
    AddStroke(m, {0, 1, 2, 3, 0});  // bottom face
    AddStroke(m, {4, 5, 6, 7, 4});  // top face
    for (uint16_t i = 0; i < 4; ++i) AddStroke(m, {i, static_cast<uint16_t>(i + 4)});
    return m;
}

}  // namespace

unsigned WireframeModel::SegmentCount() const
{
    unsigned n = 0;
    for (const Stroke& s : strokes) n += s.count > 0 ? s.count - 1u : 0u;
    return n;
}

void WireframeModel::Draw(CDeviceContext& dc, CPreviewRenderer& renderer) const
{
    for (const Stroke& s : strokes) {
        if (s.count == 0) continue;
        renderer.MoveTo3D(dc, points[indices[s.first]]);
        for (uint16_t i = 1; i < s.count; ++i) renderer.LineTo3D(dc, points[indices[s.first + i]]);
    }
}

void PrepareWireframeModels()
{
    ArrowModel();
    SphereModel();
    CubeModel();
}

const WireframeModel& ArrowModel()
{
    static const WireframeModel model = BuildArrow();
    return model;
}

const WireframeModel& SphereModel()
{
    static const WireframeModel model = BuildSphere();
    return model;
}

const WireframeModel& CubeModel()
{
    static const WireframeModel model = BuildCube();
    return model;
}

Vector3D ConeRimPoint(int i, int n, double alpha)
{
    const double angle = 2.0 * std::numbers::pi * i / n;
    return {std::cos(angle) * std::sin(alpha), std::sin(angle) * std::sin(alpha), std::cos(alpha)};
}

void DrawCone(CDeviceContext& dc, CPreviewRenderer& renderer, int n, double alpha)
{
    if (n <= 0) return;
    const Vector3D apex{0.0, 0.0, 0.0};
    Vector3D rim = ConeRimPoint(0, n, alpha);
    for (int i = 0; i < n; ++i) {
        const Vector3D next = ConeRimPoint(i + 1, n, alpha);
        renderer.MoveTo3D(dc, apex);
        renderer.LineTo3D(dc, rim);
        renderer.LineTo3D(dc, next);
        rim = next;
    }
}

}  // namespace nimbrel
