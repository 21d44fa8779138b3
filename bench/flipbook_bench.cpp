// What a picture of a flipbook (nimbrel render --frames) costs beyond the frame's simulation:
// 10^5 particles (a fountain that fills the group in the first frames, gravity, a floor, the
// shader; tails on), 640 x 480, through the editor as the tool drives it. BM_FrameSimulation
// steps one frame; BM_FrameAndPicture steps it, redraws the preview and takes its picture, and
// states the goal as `picture_ms_beyond_simulation` (at most 5); BM_Png and BM_PngFast
// compress and write one such picture for keeping and as the flipbook does (on threads of
// its own); BM_Flipbook runs the tool's loop over 30 frames against the simulation alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "shell/main_dialog.h"
#include "files/png_file.h"
#include "platform/gfx/png_io.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/scripted_prompts.h"
#include "project/directories.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

const char* const kProject = R"(NIMBREL 1
ProjectOptions
{
	OverSampling 2
	StartFrame 0
	StopFrame 100000
}
DataBook
{
	AddInstance "Camera" 0 "Camera"
	{
		Position (0 2 -8)
		Rotation (0 0.2 0)
	}
	AddInstance "Particle Group" 1 "G"
	{
		NumParticles 100000
	}
	AddInstance "Fountain Emitter" 2 "F"
	{
		Rotation (0 -1.5708 0)
		BirthRate 300000
		BirthSpeed 2 5
		SpreadAngle 0 1
	}
	AddInstance "Gravity" 3 "Gravity"
	{
		Rotation (0 1.5708 0)
	}
	AddInstance "Collision Detection" 4 "Floor"
	{
		Position (0 -1 0)
		Size (50 1 50)
	}
	AddInstance "Particle Shader" 5 "S"
	{
		CollisionShading 1
	}
	Connections
	{
		Standard 1 2
		Standard 2 1
		Standard 1 3
		Standard 3 1
		Standard 1 4
		Standard 4 1
		Standard 1 5
		Standard 5 1
	}
}
)";

// The editor with the project loaded, 30 frames in, drawing into a 640 x 480 picture.
struct Flipbook {
    fs::path root = fs::temp_directory_path() / ("nimbrel_flipbook_bench_" + std::to_string(::getpid()));
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<Directories> directories;
    ScriptedPrompts prompts;
    std::unique_ptr<CMainDialog> editor;

    bool Open()
    {
        fs::create_directories(root);
        std::ofstream(root / "flip.prj") << kProject;
        store = std::make_unique<SettingsStore>(root / "settings");
        directories = std::make_unique<Directories>(*store);
        editor = std::make_unique<CMainDialog>(*directories, &prompts);
        editor->SetUp();
        if (editor->LoadProject((root / "flip.prj").string()) != LoadResult::kLoaded) return false;
        editor->SetPreviewSwitch(false);
        return editor->Preview().Attach(642, 482) && editor->SimulateToFrame(30);
    }
    // Open, or mark the benchmark as skipped.
    bool OpenFor(benchmark::State& state)
    {
        if (Open()) return true;
        state.SkipWithError("the project does not open");
        return false;
    }
    ~Flipbook()
    {
        editor.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void BM_FrameSimulation(benchmark::State& state)
{
    Flipbook book;
    if (!book.OpenFor(state)) return;
    for (auto _ : state) book.editor->ClickStep();
}

void BM_FrameAndPicture(benchmark::State& state)
{
    Flipbook book;
    if (!book.OpenFor(state)) return;
    using Clock = std::chrono::steady_clock;
    Clock::duration simulation{}, picture{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        book.editor->ClickStep();
        const Clock::time_point stepped = Clock::now();
        book.editor->RefreshPreview();
        benchmark::DoNotOptimize(book.editor->Preview().AreaImage());
        const Clock::time_point drawn = Clock::now();
        simulation += stepped - start;
        picture += drawn - stepped;
    }
    // The goal: the picture (redraw, present, copy) costs at most 5 ms beyond the step.
    const double frames = static_cast<double>(state.iterations());
    state.counters["simulation_ms"] = std::chrono::duration<double, std::milli>(simulation).count() / frames;
    state.counters["picture_ms_beyond_simulation"] = std::chrono::duration<double, std::milli>(picture).count() / frames;
}

// One picture compressed and written, as a single picture (small) or as the flipbook
// compresses its pictures (fast).
void PngWrites(benchmark::State& state, PngCompression compression)
{
    Flipbook book;
    if (!book.OpenFor(state)) return;
    book.editor->RefreshPreview();
    const CImage picture = book.editor->Preview().AreaImage();
    const std::string path = (book.root / "f.png").string();
    for (auto _ : state) WritePng(path, picture, PngChannels::kRgb, nullptr, compression);
}

void BM_Png(benchmark::State& state) { PngWrites(state, PngCompression::kSmall); }
void BM_PngFast(benchmark::State& state) { PngWrites(state, PngCompression::kFast); }

// The tool's flipbook loop (as RenderFrames runs it) over 30 frames: draw, hand the picture
// to the writer threads, step; against 30 steps alone. `writer_wait_ms` is the time per frame
// the loop waited for the writers: 0 when they keep up.
void BM_Flipbook(benchmark::State& state)
{
    constexpr int kFrames = 30;
    Flipbook book;
    if (!book.OpenFor(state)) return;
    using Clock = std::chrono::steady_clock;
    Clock::duration simulation{}, flipbook{};
    double waited = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kFrames; ++i) book.editor->ClickStep();
        const Clock::time_point simulated = Clock::now();
        {
            CPngSequenceWriter writer(kFrames, CPngSequenceWriter::kDefaultThreads);
            for (int i = 0; i < kFrames; ++i) {
                book.editor->RefreshPreview();
                CImage picture = writer.Spare();
                book.editor->Preview().CopyAreaImage(picture);
                waited += writer.Write(static_cast<size_t>(i), (book.root / ("f" + std::to_string(i) + ".png")).string(),
                                       std::move(picture));
                book.editor->ClickStep();
            }
            writer.Finish();
        }
        simulation += simulated - start;
        flipbook += Clock::now() - simulated;
    }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    const double simulationMs = std::chrono::duration<double, std::milli>(simulation).count() / frames;
    const double flipbookMs = std::chrono::duration<double, std::milli>(flipbook).count() / frames;
    state.counters["simulation_fps"] = 1000.0 / simulationMs;
    state.counters["flipbook_fps"] = 1000.0 / flipbookMs;
    state.counters["frame_ms_beyond_simulation"] = flipbookMs - simulationMs;
    state.counters["writer_wait_ms"] = waited * 1000.0 / frames;
}

}  // namespace

BENCHMARK(BM_FrameSimulation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameAndPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Png)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngFast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flipbook)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
