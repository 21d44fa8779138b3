// Undo history costs: 1,000 completed changes (a camera moved each time) of a project whose
// group holds 10^5 particles, each kept as the project's text; reports the time of a step
// (writing the text and keeping it), the bytes a step holds and the history's total, which the
// step limit bounds. Undo and redo then reload the text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "editor/camera_item.h"
#include "editor/camera_page.h"
#include "editor/particle_group_item.h"
#include "shell/editor_history.h"
#include "shell/main_dialog.h"
#include "platform/settings/settings_store.h"
#include "project/directories.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

struct Project {
    fs::path folder = fs::temp_directory_path() / ("nimbrel-history-bench-" + std::to_string(getpid()));
    SettingsStore store{folder};
    Directories directories{store};
    CMainDialog editor{directories};
    Project()
    {
        editor.SetUp();
        auto* group = static_cast<CParticleGroup*>(editor.ParticleGroupPage()->FindInstance("NBGROUP"));
        group->SetRequestedCount(100000);
        group->Apply(0.0);
        editor.SelectItemType("Camera");
    }
    ~Project()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    CCamera& Camera() { return *static_cast<CCameraPage*>(editor.CurrentPage())->ActiveCamera(); }
};

void BM_HistoryThousandChanges(benchmark::State& state)
{
    Project p;
    CEditorHistory history(p.editor);
    size_t steps = 0;
    for (auto _ : state) {
        history.Start();
        for (int i = 1; i <= 1000; ++i) {
            p.Camera().Position().x = i * 0.01;
            history.Checkpoint();
        }
        steps += 1000;
    }
    // Seconds per step, shown by the library with its own prefix (u for microseconds).
    state.counters["per_step"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["steps_kept"] = static_cast<double>(history.History().StepCount());
    state.counters["bytes_kept"] = static_cast<double>(history.History().Bytes());
    state.counters["bytes_per_step"] =
        static_cast<double>(history.History().Bytes()) / static_cast<double>(history.History().StepCount());
}
BENCHMARK(BM_HistoryThousandChanges)->Unit(benchmark::kMillisecond);

void BM_HistoryUndoRedo(benchmark::State& state)
{
    Project p;
    CEditorHistory history(p.editor);
    history.Start();
    p.Camera().Position().x = 1.0;
    history.Checkpoint();
    for (auto _ : state) {
        history.Undo();
        history.Redo();
    }
}
BENCHMARK(BM_HistoryUndoRedo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
