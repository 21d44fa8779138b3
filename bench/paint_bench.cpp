// Window painting costs: a full repaint of the editor's main window at its normal size, its
// present (the conversion SDL_ConvertPixels does from our ABGR8888 words to a 24-bit window
// surface), and the preview drawing 10^5 particles with tails at 640 x 480, reported in frames
// per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "shell/main_dialog.h"
#include "shell/main_window.h"
#include "preview/particle_drawer.h"
#include "particles/particle_set.h"
#include "platform/gfx/font.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/ui_context.h"
#include "platform/ui/window_paint.h"
#include "preview/preview_renderer.h"
#include "project/directories.h"
#ifdef NIMBREL_HAVE_DISPLAY
#include <SDL.h>
#endif

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

// The editor with its window open on a context without a display.
struct OpenEditor {
    fs::path folder = fs::temp_directory_path() / ("nimbrel-bench-" + std::to_string(getpid()));
    SettingsStore store{folder};
    Directories directories{store};
    CUiContext ctx;
    CMainDialog editor{directories};
    CMainWindow window{editor};

    OpenEditor()
    {
        ctx.SetFont(std::make_shared<CFont>());
        window.Create(ctx);
    }
    ~OpenEditor()
    {
        window.DestroyWindow();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void BM_MainWindowFullRepaint(benchmark::State& state)
{
    OpenEditor open;
    CImage picture;
    for (auto _ : state) {
        open.window.Invalidate();
        PaintWindowTree(open.window, picture);
        benchmark::DoNotOptimize(picture.Pixels().data());
    }
    state.SetLabel(std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()));
}
BENCHMARK(BM_MainWindowFullRepaint)->Unit(benchmark::kMicrosecond);

#ifdef NIMBREL_HAVE_DISPLAY
void BM_MainWindowPresent(benchmark::State& state)
{
    OpenEditor open;
    CImage picture;
    PaintWindowTree(open.window, picture);
    const int pitch = picture.Width() * 4;
    std::vector<unsigned char> surface(static_cast<size_t>(pitch) * static_cast<size_t>(picture.Height()));
    for (auto _ : state) {
        SDL_ConvertPixels(picture.Width(), picture.Height(), SDL_PIXELFORMAT_ABGR8888, picture.Row(0), pitch,
                          SDL_PIXELFORMAT_RGB888, surface.data(), pitch);
        benchmark::DoNotOptimize(surface.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(surface.size()));
}
BENCHMARK(BM_MainWindowPresent)->Unit(benchmark::kMicrosecond);
#endif

void BM_PreviewParticlesWithTails(benchmark::State& state)
{
    const auto n = static_cast<uint32_t>(state.range(0));
    CParticleSet set;
    if (!set.SetCapacity(n)) {
        state.SkipWithError("allocation failed");
        return;
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(-3.0, 3.0), y(0.0, 4.0), z(-1.0, 5.0), d(-0.05, 0.05);
    Particle* r = set.Records();
    for (uint32_t i = 0; i < n; ++i) {
        r[i].position = {x(rng), y(rng), z(rng)};
        r[i].previousPosition = r[i].position + Vector3D{d(rng), d(rng), d(rng)};
        r[i].birthTime = 0.0f;
    }
    set.RebuildLists();
    CPreviewRenderer renderer;
    if (!renderer.CreateOffscreen({0, 0, 640, 480})) {
        state.SkipWithError("no offscreen image");
        return;
    }
    CParticleDrawer drawer;
    drawer.SetSet(&set);
    drawer.SetTails(true);
    renderer.DrawList().Insert(&drawer, "particles", 0);
    renderer.SetCurrentView(nullptr);
    for (auto _ : state) {
        renderer.Redraw();
        benchmark::DoNotOptimize(renderer.Offscreen().Pixels().data());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    renderer.DrawList().Clear();
}
BENCHMARK(BM_PreviewParticlesWithTails)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
