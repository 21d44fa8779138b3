// A bake end to end against its simulation alone, through the editor as the tool drives it:
// a project of 10^6 particles (a fountain that fills the group within the first half, gravity,
// a turbulent wind, a floor, the shader) over 100 frames in 4 substeps. The bake records every
// frame, then writes the particle objects and the scene; the simulation alone steps the same
// frames. Reports both in seconds and their ratio, on all of the machine's threads, with the
// bake split into its phases: the recorded play, releasing Record (the motion file's last
// frame and its flush to the disk) and the objects, the scene and the renames of every file,
// which wait to the end as in the tool; and the ratio apart for the first bake (fresh files)
// and the next ones (replacing them). The label says whether the output folder (under
// TMPDIR) is on a disk or in memory, which decides how long the flush to the disk takes.
// Freeing the files a bake replaced is the file system's work after the last rename; on a
// disk told of every freed block it takes long, and the next simulation overlaps it.
// Last, the disk's own speed: the bake's bytes written again as one plain file in the same
// folder with one fsync, the best of three (each after the file system has settled: the files
// the last bake replaced are still being freed, which slows the first write), and the bake's
// time over that plain write and over the slower of that write and the simulation.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "shell/main_dialog.h"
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

// Where the files in `folder` go: in memory (tmpfs) or on a disk, with the file system's name
// or magic number.
std::string FileSystemKind(const fs::path& folder)
{
    struct statfs st {};
    if (::statfs(folder.c_str(), &st) != 0) return "unknown file system";
    constexpr unsigned long kTmpfs = 0x01021994, kRamfs = 0x858458f6, kExt4 = 0xEF53, kXfs = 0x58465342,
                            kBtrfs = 0x9123683E;
    const auto type = static_cast<unsigned long>(st.f_type);
    if (type == kTmpfs || type == kRamfs) return "in memory (tmpfs)";
    if (type == kExt4) return "on disk (ext2/3/4)";
    if (type == kXfs) return "on disk (xfs)";
    if (type == kBtrfs) return "on disk (btrfs)";
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", type);
    return std::string("file system ") + hex;
}

// Writes every file of `folder` once more, as one plain file beside them, with one fsync at
// the end; the seconds that took (0 when it failed). The files were just written, so reading
// them costs next to nothing beside the disk.
double PlainWriteSeconds(const fs::path& folder, uint64_t& bytes)
{
    const fs::path plain = folder / "plain-write.tmp";
    std::vector<char> buffer(8 << 20);
    bytes = 0;
    const Clock::time_point start = Clock::now();
    const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 0.0;
    bool ok = true;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path() == plain) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        while (ok && in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            for (std::streamsize done = 0, n = in.gcount(); ok && done < n;) {
                const ssize_t w = ::write(fd, buffer.data() + done, static_cast<size_t>(n - done));
                ok = w > 0;
                if (ok) done += w;
            }
            bytes += static_cast<uint64_t>(in.gcount());
        }
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    const double seconds = Seconds(Clock::now() - start);
    std::error_code ec;
    fs::remove(plain, ec);
    return ok ? seconds : 0.0;
}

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

    state.SetLabel("output " + FileSystemKind(root / "out") + " at " + (root / "out").string());

    double simulation = 0.0, bake = 0.0, play = 0.0, release = 0.0, objects = 0.0;
    // Bakes that write fresh files and bakes that replace the last bake's: the replaced files
    // are freed on the way, which some disks take long over.
    double fresh[2] = {0.0, 0.0}, replacing[2] = {0.0, 0.0};  // simulation, bake
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        editor.SimulateToFrame(100);
        const double simulated = Seconds(Clock::now() - start);
        simulation += simulated;
        const bool replaces = fs::exists(root / "out" / "G.nbm");

        start = Clock::now();
        // As the tool bakes: every file waits beside its old one until all are written.
        CCommitBatch batch;
        editor.ClearOutput();
        editor.ClickReset();
        prompts.AnswerMessage(kIdYes);
        editor.ClickRecord();
        const Clock::time_point started = Clock::now();
        editor.PlayToStop();
        const Clock::time_point played = Clock::now();
        editor.ClickRecord();
        const Clock::time_point recorded = Clock::now();
        editor.CreateObjectsForAllGroups();
        editor.CreateScene((root / "out" / "big.lws").string());
        const bool renamed = batch.CommitAll().empty();
        const Clock::time_point done = Clock::now();
        const double baked = Seconds(done - start);
        bake += baked;
        double* kind = replaces ? replacing : fresh;
        kind[0] += simulated;
        kind[1] += baked;
        objects += Seconds(done - recorded);
        play += Seconds(played - started);
        release += Seconds(recorded - played);
        if (editor.OutputFailures() > 0 || !renamed) state.SkipWithError("a file could not be written");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["simulation_s"] = simulation / n;
    state.counters["bake_s"] = bake / n;
    state.counters["recorded_play_s"] = play / n;
    state.counters["release_record_s"] = release / n;
    state.counters["objects_and_scene_s"] = objects / n;
    state.counters["bake_over_simulation"] = simulation > 0 ? bake / simulation : 0.0;
    if (fresh[0] > 0) state.counters["fresh_over_simulation"] = fresh[1] / fresh[0];
    if (replacing[0] > 0) state.counters["replacing_over_simulation"] = replacing[1] / replacing[0];
    uint64_t bytes = 0;
    double plain = 0.0;
    for (int k = 0; k < 3; ++k) {
        const int dir = ::open((root / "out").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::syncfs(dir);
            ::close(dir);
        }
        const double seconds = PlainWriteSeconds(root / "out", bytes);
        if (seconds > 0 && (plain == 0.0 || seconds < plain)) plain = seconds;
    }
    state.counters["plain_write_s"] = plain;
    state.counters["baked_MB"] = static_cast<double>(bytes) / 1e6;
    if (plain > 0) state.counters["bake_over_plain_write"] = (bake / n) / plain;
    // A bake can be no faster than the slower of its simulation and its writing: on a disk
    // that outruns the simulation, this is what says how much the writing adds.
    if (plain > 0 && simulation > 0)
        state.counters["bake_over_slower_part"] = (bake / n) / std::max(simulation / n, plain);
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace

BENCHMARK(BM_BakeAgainstSimulation)->Iterations(2)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
