// Cost of recording: one motion frame of 10^6 particles with every channel on, against a
// plain write of the same number of bytes into the same (temporary) folder. Both report
// bytes per second; the file is started afresh every few frames so it stays small.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "files/motion_recorder.h"
#include "particles/particle_set.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kParticles = 1000000;
constexpr int kFramesPerFile = 8;
constexpr uint32_t kAllChannels = kChannelPosition | kChannelFlags | kChannelColour | kChannelLinks | kChannelSize;
// One frame form: its header and type, five channel headers, 25 bytes per particle.
constexpr uint64_t kFrameBytes = 12 + 5 * 8 + 25ull * kParticles;

struct TempFolder {
    TempFolder()
    {
        path = fs::temp_directory_path() / ("nimbrel_recording_bench_" + std::to_string(::getpid()));
        fs::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

void FillParticles(CParticleSet& set)
{
    Particle* r = set.Records();
    for (uint32_t i = 0; i < set.Capacity(); ++i) {
        r[i].birthTime = (i % 3 == 0) ? kTimeNotSet : 0.0f;
        r[i].position = {0.001 * i, 1.0, -0.5};
        r[i].colour = 0xFF000000u | i;
        r[i].size = 0.5f;
        r[i].link = (i % 2 == 0) ? (i * 7919u) % set.Capacity() : kNoLink;
    }
    set.RebuildLists();
}

void BM_RecordFrame(benchmark::State& state)
{
    TempFolder folder;
    CParticleSet set;
    if (!set.SetCapacity(kParticles)) {
        state.SkipWithError("cannot allocate the particles");
        return;
    }
    FillParticles(set);
    set.SetChannels(kAllChannels);
    const std::string path = (folder.path / "g.nbm").string();
    auto recorder = std::make_unique<CMotionRecorder>(set);
    if (recorder->Open(path) != 0) {
        state.SkipWithError("cannot create the motion file");
        return;
    }
    int frames = 0;
    for (auto _ : state) {
        if (recorder->WriteFrame() != 0) {
            state.SkipWithError("a frame could not be written");
            break;
        }
        if (++frames % kFramesPerFile == 0) {
            state.PauseTiming();
            recorder = std::make_unique<CMotionRecorder>(set);
            recorder->Open(path);
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_RecordFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWrite(benchmark::State& state)
{
    TempFolder folder;
    const std::string path = (folder.path / "plain.bin").string();
    std::unique_ptr<char[]> block(new char[kFrameBytes]());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    int frames = 0;
    for (auto _ : state) {
        out.write(block.get(), static_cast<std::streamsize>(kFrameBytes));
        out.flush();
        if (!out) {
            state.SkipWithError("the file could not be written");
            break;
        }
        if (++frames % kFramesPerFile == 0) {
            state.PauseTiming();
            out.close();
            out.open(path, std::ios::binary | std::ios::trunc);
            state.ResumeTiming();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFrameBytes));
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
