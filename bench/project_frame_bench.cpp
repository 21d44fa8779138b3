// The tool's own frame on a real project: the wind tunnel example read through the project
// reader, scaled to 10^6 particles (100,000 births a frame, so the group fills in ten frames),
// its camera kept, one substep a frame. Reports milliseconds per frame for the filling frames
// 1-9 and the steady frames 51-91, beside the memory floor (one in-place read and write of the
// same records on the same threads), the walks over the records per substep and the time the
// births take. Arg 1 runs on one thread, arg 0 on all of the machine's. The floor is measured
// by a pass after each steady frame, so that both see the machine as it was in those moments
// (on a shared machine the memory's speed drifts from second to second), and each ratio is the
// mean frame over the mean pass of the same run; the best of 20 passes in a row is reported
// beside it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "particles/particle_set.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/scripted_prompts.h"
#include "project/directories.h"
#include "shell/main_dialog.h"
#include "simulation/parallel_for.h"
#include "simulation/simulation_world.h"

using namespace nimbrel;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The example with the scaled counts; false when a value to replace is missing.
bool ScaledProject(std::string& text)
{
    std::ifstream in(fs::path(NIMBREL_RESOURCE_DIR) / ".." / "examples" / "wind_tunnel.prj");
    std::stringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    const std::pair<const char*, const char*> replacements[] = {
        {"NumParticles 600", "NumParticles 1000000"},
        {"BirthRate 150", "BirthRate 3000000"},
        {"StopFrame 60", "StopFrame 100\n\tOverSampling 1"},
    };
    for (const auto& [from, to] : replacements) {
        const size_t at = text.find(from);
        if (at == std::string::npos) return false;
        text.replace(at, std::strlen(from), to);
    }
    return true;
}

// One in-place read and write of every record of the set, in as many ranges as the pass
// makes: what no walk over the records can beat. Returns milliseconds.
double MemoryFloor(CParticleSet& set, unsigned threads)
{
    constexpr uint32_t kRange = 2048;
    Particle* const records = set.Records();
    const uint32_t n = set.Capacity();
    const unsigned parts = threads <= 1 ? 1 : (n + kRange - 1) / kRange;
    auto touch = [&](unsigned r) {
        const uint32_t end = static_cast<uint32_t>(uint64_t{n} * (r + 1) / parts);
        for (uint32_t i = static_cast<uint32_t>(uint64_t{n} * r / parts); i < end; ++i) {
            // A word of each of the record's cache lines, read and written back.
            auto* words = reinterpret_cast<uint64_t*>(&records[i]);
            for (size_t w = 0; w < sizeof(Particle) / 8; w += 8) {
                uint64_t v = words[w];
                benchmark::DoNotOptimize(v);
                words[w] = v;
            }
        }
    };
    const Clock::time_point start = Clock::now();
    ParallelFor(threads, parts, touch);
    return Milliseconds(Clock::now() - start);
}

void BM_ProjectFrame(benchmark::State& state)
{
    std::string project;
    if (!ScaledProject(project)) {
        state.SkipWithError("the wind tunnel example is missing or changed");
        return;
    }
    const fs::path root = fs::temp_directory_path() / ("nimbrel_project_bench_" + std::to_string(::getpid()));
    fs::create_directories(root / "out");
    std::ofstream(root / "tunnel.prj") << project;
    SettingsStore store(root / "settings");
    Directories directories(store);
    ScriptedPrompts prompts;
    CMainDialog editor(directories, &prompts);
    editor.SetUp();
    if (editor.LoadProject((root / "tunnel.prj").string()) != LoadResult::kLoaded) {
        state.SkipWithError("the project does not load");
        return;
    }
    editor.ProjectOptions().outputDirectory = (root / "out").string();
    editor.SetPreviewSwitch(false);
    CSimulationWorld& world = editor.World();
    const unsigned threads = world.SetThreadCount(static_cast<unsigned>(state.range(0)));
    if (world.Sets().size() != 1) {
        state.SkipWithError("the project should have one group");
        return;
    }
    CParticleSet& set = *world.Sets().front();
    constexpr double kFrame = 1.0 / 30.0;

    double filling = 0.0, steady = 0.0, floors = 0.0, births = 0.0, birthMs = 0.0, steadyWalks = 0.0;
    double bestFilling = 1e30, bestSteady = 1e30, bestFillingRatio = 1e30, bestSteadyRatio = 1e30;
    double fastestFrame = 1e30, fastestPass = 1e30;
    for (auto _ : state) {
        editor.SimulateToFrame(0);
        double fill = 0.0, still = 0.0, floor = 0.0;
        for (int frame = 1; frame <= 91; ++frame) {
            const Clock::time_point start = Clock::now();
            world.Advance(kFrame);
            const double ms = Milliseconds(Clock::now() - start);
            const PassCounts& counts = world.LastPassCounts();
            if (frame <= 9) {
                fill += ms;
                births += counts.births;
                birthMs += counts.birthSeconds * 1e3;
            } else if (frame >= 51) {
                still += ms;
                steadyWalks += counts.walks;
                // It reads and writes back what it finds: the simulation goes on unchanged.
                const double pass = MemoryFloor(set, threads);
                floor += pass;
                fastestFrame = std::min(fastestFrame, ms);
                fastestPass = std::min(fastestPass, pass);
            }
        }
        filling += fill;
        steady += still;
        floors += floor;
        bestFilling = std::min(bestFilling, fill / 9.0);
        bestSteady = std::min(bestSteady, still / 41.0);
        bestFillingRatio = std::min(bestFillingRatio, (fill / 9.0) / (floor / 41.0));
        bestSteadyRatio = std::min(bestSteadyRatio, still / floor);
        benchmark::DoNotOptimize(set.Records());
    }
    const double n = static_cast<double>(state.iterations());
    // Beside it, the best of passes one after another, as the floor was measured before.
    double bestFloor = 1e30;
    for (int k = 0; k < 20; ++k) bestFloor = std::min(bestFloor, MemoryFloor(set, threads));
    state.counters["threads"] = threads;
    state.counters["best_floor_ms"] = bestFloor;
    state.counters["steady_over_best_floor"] = bestSteady / bestFloor;
    // And the fastest steady frame over the fastest pass between them.
    state.counters["fastest_steady_over_fastest_floor"] = fastestFrame / fastestPass;
    state.counters["floor_ms"] = floors / (41.0 * n);
    state.counters["filling_ms"] = filling / (9.0 * n);
    state.counters["steady_ms"] = steady / (41.0 * n);
    state.counters["best_filling_ms"] = bestFilling;
    state.counters["best_steady_ms"] = bestSteady;
    // The best run's ratios: a run is 91 frames of the same project.
    state.counters["filling_over_floor"] = bestFillingRatio;
    state.counters["steady_over_floor"] = bestSteadyRatio;
    state.counters["walks_per_substep"] = steadyWalks / (41.0 * n);
    state.counters["birth_ms_per_filling_frame"] = birthMs / (9.0 * n);
    state.counters["ns_per_birth"] = births > 0 ? birthMs * 1e6 / births : 0.0;
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace

BENCHMARK(BM_ProjectFrame)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
