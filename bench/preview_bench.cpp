// Preview drawing costs: random world-space segments through clipping, projection and the
// device, and clearing a 640 x 480 image.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/gfx/device_context.h"
#include "preview/preview_renderer.h"

using namespace nimbrel;

namespace {

constexpr int kSegments = 100000;

// Segments around the ground in front of the default view; some cross the view's planes,
// some lie wholly outside, as a scene's wireframe does.
std::vector<Vector3D> RandomPoints()
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> x(-8.0, 8.0), y(-2.0, 4.0), z(-6.0, 10.0);
    std::vector<Vector3D> points(2 * kSegments);
    for (auto& p : points) p = {x(rng), y(rng), z(rng)};
    return points;
}

void BM_RandomSegments(benchmark::State& state)
{
    const std::vector<Vector3D> points = RandomPoints();
    CPreviewRenderer renderer;
    if (!renderer.CreateOffscreen({0, 0, 640, 480})) {
        state.SkipWithError("no offscreen image");
        return;
    }
    renderer.SetCurrentView(nullptr);
    CDeviceContext& dc = renderer.OffscreenContext();
    dc.SelectPen(CPen(MakeRGB(200, 200, 200), 0));
    for (auto _ : state) {
        for (int i = 0; i < kSegments; ++i) {
            renderer.MoveTo3D(dc, points[2 * i]);
            renderer.LineTo3D(dc, points[2 * i + 1]);
        }
        benchmark::DoNotOptimize(renderer.Offscreen().Pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
    state.SetLabel("items = segments");
}
BENCHMARK(BM_RandomSegments)->Unit(benchmark::kMillisecond);

void BM_Clear640x480(benchmark::State& state)
{
    CImage image(640, 480);
    CDeviceContext dc(&image);
    const CBrush brush(MakeRGB(128, 128, 128));
    for (auto _ : state) {
        dc.FillRect({0, 0, 640, 480}, brush);
        benchmark::DoNotOptimize(image.Pixels().data());
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_Clear640x480)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
