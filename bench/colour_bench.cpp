// Repaint costs of the colour controls at the sizes their templates give them: the hue/saturation
// field (165 x 178 pixels) with its shared image made once, making that image, and the colour key
// bar of the path editor (456 x 52) rebuilt from a path of five keys, labels included.
#include <benchmark/benchmark.h>

#include "controls/colour_key_bar.h"
#include "controls/colour_model.h"
#include "controls/colour_picker.h"
#include "platform/gfx/device_context.h"
#include "platform/ui/ui_context.h"

using namespace nimbrel;

namespace {

void BM_HueSaturationFieldPaint(benchmark::State& state)
{
    CUiContext ctx;
    CColorModel model;
    model.SetRGB(0.3, 0.6, 0.9);
    CHueSaturationField field;
    field.SetModel(&model);
    field.CreateTopLevel(ctx, {0, 0, 165, 178});
    CImage target(165, 178);
    CDeviceContext dc(&target);
    field.Paint(dc);  // the shared image is made at the first drawing
    for (auto _ : state) {
        field.Paint(dc);
        benchmark::DoNotOptimize(target.Pixels().data());
    }
}
BENCHMARK(BM_HueSaturationFieldPaint)->Unit(benchmark::kMicrosecond);

void BM_HueSaturationImageBuild(benchmark::State& state)
{
    CImage image;
    for (auto _ : state) {
        CHueSaturationField::BuildImage(image, 165, 178);
        benchmark::DoNotOptimize(image.Pixels().data());
    }
}
BENCHMARK(BM_HueSaturationImageBuild)->Unit(benchmark::kMicrosecond);

void BM_KeyBarRepaint(benchmark::State& state)
{
    CUiContext ctx;
    CColorPath path;
    path.Clear();
    path.Insert(0.0, 0xFF000000);
    path.Insert(1.5, 0xFF0000FF);
    path.Insert(3.0, 0x8000FFFF);
    path.Insert(6.0, 0x40FF8000);
    path.Insert(10.0, 0x00FFFFFF);
    CColorKeyBar bar;
    bar.CreateTopLevel(ctx, {0, 0, 456, 52});
    bar.SetPath(&path);
    bar.SetSelectedKey(&path.Key(2));
    CImage target(456, 52);
    CDeviceContext dc(&target);
    bar.Paint(dc);  // loads the font
    for (auto _ : state) {
        bar.Redraw();
        bar.Paint(dc);
        benchmark::DoNotOptimize(target.Pixels().data());
    }
}
BENCHMARK(BM_KeyBarRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
