// Bakes through the tool on 1, 2, 4 and all threads, and with the C library told to take its
// code path without FMA or AVX: a project with births, deaths by chance, slow deaths, a
// turbulent wind, a turned box with friction and a shader must give the same bytes in every
// file each time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "simulation/parallel_for.h"
#include "support/bytes.h"
#include "support/child_process.h"

namespace fs = std::filesystem;
using nimbrel::test::ReadAll;
using nimbrel::test::RunChild;

namespace {

const char* const kProject = R"(NIMBREL 1
ProjectOptions
{
	OverSampling 3
	StartFrame 0
	StopFrame 30
}
DataBook
{
	AddInstance "Particle Group" 1 "G"
	{
		Recycle 1
		NumParticles 40000
		NBMSize 1
		NBMLink 1
	}
	AddInstance "Fountain Emitter" 2 "F"
	{
		Size (0.3 0.3 0.3)
		BirthRate 40000
		BirthSpeed 1 4
		SpreadAngle 0.2 3
	}
	AddInstance "Death Wish" 3 "D"
	{
		DeathMethod AGE 0.3
		PreDeathDuration 0.4
		Probability 0.7
	}
	AddInstance "Wind" 4 "W"
	{
		Rotation (0.5 0 0)
		BoundingRadius 2.5
		FalloffPercentage 0.4
		ForwardStrength 1
		Turbulence 3
		SwirlStrength 0.5
	}
	AddInstance "Collision Detection" 5 "Box"
	{
		Position (0.5 0.5 0.8)
		Rotation (0.7 0.4 0.2)
		Size (0.6 0.4 0.5)
		AlwaysSetTime 1
		Roughness 2
		Stickiness 0.3
		AvoidTime 0.1
	}
	AddInstance "Particle Shader" 6 "S"
	{
		VariableType ACCELERATION
		CollisionShading 1
		CollisionDuration 0.3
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
	}
}
)";

class ThreadsTest : public ::testing::Test {
protected:
    ThreadsTest() : root(fs::temp_directory_path() / ("nimbrel-threads-" + std::to_string(getpid())))
    {
        fs::remove_all(root);
        fs::create_directories(root);
        std::ofstream(root / "stress.prj") << kProject;
    }
    ~ThreadsTest() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Bakes into the same folder each time and returns the files' bytes.
    std::vector<std::string> Bake(const std::vector<std::string>& extra, const std::vector<std::string>& env = {})
    {
        std::vector<std::string> args{NIMBREL_TOOL, "bake", (root / "stress.prj").string(), "--out",
                                      (root / "out").string(), "--settings", (root / "settings").string(),
                                      "--content", root.string(), "--quiet"};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto run = RunChild(args, env);
        EXPECT_EQ(run.status, 0);
        return {ReadAll(root / "out" / "G.nbm"), ReadAll(root / "out" / "G.lwo"), ReadAll(root / "out" / "stress.lws")};
    }

    fs::path root;
};

}  // namespace

TEST_F(ThreadsTest, EveryThreadCountAndLibraryCodePathBakesTheSameBytes)
{
    const std::vector<std::string> one = Bake({"--threads", "1"});
    ASSERT_GT(one[0].size(), 30u * 40000u * 25u);
    for (unsigned threads : {2u, 4u, nimbrel::MachineThreadCount()})
        EXPECT_TRUE(Bake({"--threads", std::to_string(threads)}) == one) << threads << " threads";
    EXPECT_TRUE(Bake({}, {"GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4,-AVX"}) == one);
}

TEST_F(ThreadsTest, ThreadCountBelowOneIsRefused)
{
    std::vector<std::string> args{NIMBREL_TOOL, "bake", "--threads", "0", "--out", (root / "out").string()};
    EXPECT_EQ(RunChild(args, {}).status, 2);
    EXPECT_FALSE(fs::exists(root / "out"));
}
