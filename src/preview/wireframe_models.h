// The shared unit wireframe models of the preview gizmos (arrow, sphere, cube) and the cone
// that is built while drawing. Coordinates are in the item's local axes, +Z its forward axis.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/vector3d.h"

namespace nimbrel {

class CDeviceContext;
class CPreviewRenderer;

// Points and the polylines through them: each stroke moves to its first point and draws a
// line to each further one.
struct WireframeModel {
    struct Stroke {
        uint16_t first;  // into indices
        uint16_t count;  // points of the polyline, at least 2
    };
    std::vector<Vector3D> points;
    std::vector<uint16_t> indices;
    std::vector<Stroke> strokes;

    // Number of line segments the model draws.
    unsigned SegmentCount() const;
    // Draws every stroke with the renderer's current model matrix and the selected pen.
    void Draw(CDeviceContext& dc, CPreviewRenderer& renderer) const;
};

inline constexpr int kSphereMeridians = 8;
inline constexpr int kSphereMeridianSegments = 50;
inline constexpr int kSphereEquatorSegments = 16;
inline constexpr int kConeSegments = 16;

// Builds the three models now (the module's startup calls it); otherwise each is built on
// first use. They are kept until the program ends.
void PrepareWireframeModels();

// The shared models.
// Arrow: tip (0, 0, 1), head base (0, 0.05, 0.9), (-0.075, -0.05, 0.9), (0.075, -0.05, 0.9),
// shaft top (0, 0, 0.9), origin; drawn as the shaft, the three tip edges, the base triangle.
const WireframeModel& ArrowModel();
// Eight meridians of 51 points (50 segments each), then an equator of 17 points (16 segments).
const WireframeModel& SphereModel();
// The eight corners of the cube from (-1, -1, -1) to (1, 1, 1) and its 12 edges.
const WireframeModel& CubeModel();

// Rim point i (0 ... n) of a cone of n segments and half-angle alpha around +Z, apex at the
// origin.
Vector3D ConeRimPoint(int i, int n, double alpha);
// For each i < n: a line from the apex to rim point i and on to rim point i + 1.
// Allocates nothing.
void DrawCone(CDeviceContext& dc, CPreviewRenderer& renderer, int n, double alpha);

}  // namespace nimbrel
