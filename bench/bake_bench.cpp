// A bake end to end against its simulation alone, through the editor as the tool drives it:
// a project of 10^6 particles (a fountain that fills the group within the first half, gravity,
// a turbulent wind, a floor, the shader) over 100 frames in 4 substeps. The bake records every
// frame, then writes the particle objects and the scene; the simulation alone steps the same
// frames. Reports both in seconds and their ratio, on all of the machine's threads.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/main_dialog.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/scripted_prompts.h"
#include "platform/ui/ui_types.h"
#include "project/directories.h"

using namespace nimbrel;
namespace fs = std::filesystem;

namespace {

const char* const kProject = R"(NIMBREL 1
ProjectOptions
{
	OverSampling 4
	StartFrame 0
	StopFrame 100
}
DataBook
{
	AddInstance "Particle Group" 1 "G"
	{
		Recycle 1
		NumParticles 1000000
	}
	AddInstance "Fountain Emitter" 2 "F"
	{
		Position (0 2 0)
		Rotation (0 -1.5708 0)
		Size (4 0.5 4)
		BirthRate 600000
		BirthSpeed 1 3
		SpreadAngle 0 1
	}
	AddInstance "Gravity" 3 "Gravity"
	{
		Rotation (0 1.5708 0)
	}
	AddInstance "Wind" 4 "W"
	{
		Rotation (1.5708 0 0)
		ForwardStrength 0.5
		Turbulence 2
	}
	AddInstance "Collision Detection" 5 "Floor"
	{
		Position (0 -1 0)
		Size (100 1 100)
		AvoidTime 0.05
	}
	AddInstance "Death Wish" 6 "D"
	{
		DeathMethod AGE 1000
	}
	AddInstance "Particle Shader" 7 "S"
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
		Standard 1 6
		Standard 6 1
		Standard 1 7
		Standard 7 1
	}
}
)";

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_BakeAgainstSimulation(benchmark::State& state)
{
    const fs::path root = fs::temp_directory_path() / ("nimbrel_bake_bench_" + std::to_string(::getpid()));
    fs::create_directories(root / "out");
    std::ofstream(root / "big.prj") << kProject;
    SettingsStore store(root / "settings");
    Directories directories(store);
    ScriptedPrompts prompts;
    CMainDialog editor(directories, &prompts);
    editor.SetUp();
    if (editor.LoadProject((root / "big.prj").string()) != LoadResult::kLoaded) {
        state.SkipWithError("the project does not load");
        return;
    }
    editor.ProjectOptions().outputDirectory = (root / "out").string();
    editor.SetPreviewSwitch(false);

    double simulation = 0.0, bake = 0.0, objects = 0.0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        editor.SimulateToFrame(100);
        simulation += Seconds(Clock::now() - start);

        start = Clock::now();
        editor.ClearOutput();
        editor.ClickReset();
        prompts.AnswerMessage(kIdYes);
        editor.ClickRecord();
        editor.PlayToStop();
        editor.ClickRecord();
        const Clock::time_point recorded = Clock::now();
        editor.CreateObjectsForAllGroups();
        editor.CreateScene((root / "out" / "big.lws").string());
        bake += Seconds(Clock::now() - start);
        objects += Seconds(Clock::now() - recorded);
        if (editor.OutputFailures() > 0) state.SkipWithError("a file could not be written");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["simulation_s"] = simulation / n;
    state.counters["bake_s"] = bake / n;
    state.counters["objects_and_scene_s"] = objects / n;
    state.counters["bake_over_simulation"] = simulation > 0 ? bake / simulation : 0.0;
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace

BENCHMARK(BM_BakeAgainstSimulation)->Iterations(2)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
