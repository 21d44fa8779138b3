// Scrubbing the timeline at 10^5 particles: a group of 100,000 particles fed by a fountain fast
// enough to keep nearly all of them alive, simulated once to frame 200 (snapshots taken on the
// way), then frames gone to in a scattered order, back and forth. Reports the time of one go
// (the goal: any frame within 100 ms), the slowest go seen, and the snapshots' memory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/settings/settings_store.h"
#include "project/directories.h"
#include "project/item_page.h"
#include "shell/main_dialog.h"
#include "particles/particle_set.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

constexpr int32_t kStop = 200;

struct Project {
    fs::path folder = fs::temp_directory_path() / ("nimbrel-scrub-bench-" + std::to_string(getpid()));
    SettingsStore store{folder};
    Directories directories{store};
    CMainDialog editor{directories};
    Project()
    {
        editor.SetUp();
        // The default project with 100,000 particles born at 20,000 a second (each lives 1 s
        // when the death wish takes them by age, so most of them live at once).
        std::ostringstream out;
        editor.ProjectFile().Write(out);
        std::string text = out.str();
        const auto replace = [&](const std::string& from, const std::string& to) {
            const size_t at = text.find(from);
            if (at != std::string::npos) text.replace(at, from.size(), to);
        };
        replace("NumParticles 1000\r\n", "NumParticles 100000\r\n");
        replace("BirthRate 100\r\n", "BirthRate 20000\r\n");
        std::istringstream in(text);
        editor.ProjectFile().Read(in);
        editor.KeepSnapshots(true);
        editor.Transport().SetStopFrame(kStop);
        editor.ClickReset();
        editor.GoToFrame(kStop);
    }
    ~Project()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void BM_ScrubToAnyFrame(benchmark::State& state)
{
    Project p;
    // A scattered order of frames, back and forth over the whole range.
    uint32_t seed = 12345;
    double slowest = 0.0;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        const int32_t frame = static_cast<int32_t>((seed >> 8) % (kStop + 1));
        const auto start = std::chrono::steady_clock::now();
        p.editor.GoToFrame(frame);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        slowest = std::max(slowest, ms);
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["snapshots"] = static_cast<double>(p.editor.Transport().Snapshots().Count());
    state.counters["snapshot_MiB"] = static_cast<double>(p.editor.Transport().Snapshots().Bytes()) / (1 << 20);
    long live = 0;
    for (const CParticleSet* set : p.editor.World().Sets()) live += set->AliveList().count + set->DyingList().count;
    state.counters["live_particles"] = static_cast<double>(live);
}
BENCHMARK(BM_ScrubToAnyFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
