// The shared pool's parallel-for: every part runs once whatever the part and thread counts,
// many jobs in a row, and jobs from two threads at once (one of them then runs its own parts);
// workers stopped as they start; the processors counted; and the world's thread count setting.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include <atomic>
#include <thread>
#include <vector>

#include "simulation/parallel_for.h"
#include "simulation/simulation_world.h"

using namespace nimbrel;

TEST(ParallelFor, EveryPartRunsExactlyOnce)
{
    CThreadPool::Shared().Reserve(8);
    struct Case { unsigned threads, parts; };
    for (const Case c : {Case{1, 5}, Case{2, 1}, Case{4, 0}, Case{4, 3}, Case{8, 64}, Case{3, 1000}}) {
        std::vector<std::atomic<int>> runs(c.parts);
        auto body = [&](unsigned i) { runs[i].fetch_add(1); };
        ParallelFor(c.threads, c.parts, body);
        for (unsigned i = 0; i < c.parts; ++i) EXPECT_EQ(runs[i].load(), 1) << c.threads << " " << c.parts << " " << i;
    }
}

TEST(ParallelFor, ManyJobsInARowAndFromTwoThreadsAtOnce)
{
    CThreadPool::Shared().Reserve(4);
    // Each job writes its parts' results; the sums show that no part was lost or repeated
    // and that every write is seen by the caller when the job returns.
    const auto jobs = [](int count, long& total) {
        std::vector<long> slots(16);
        for (int job = 0; job < count; ++job) {
            auto body = [&](unsigned i) { slots[i] = job + static_cast<long>(i); };
            ParallelFor(4, 16, body);
            for (long s : slots) total += s;
        }
    };
    long a = 0, b = 0;
    std::thread other([&] { jobs(300, b); });
    jobs(300, a);
    other.join();
    const long expected = 16L * (299L * 300L / 2) + 300L * (15L * 16L / 2);
    EXPECT_EQ(a, expected);
    EXPECT_EQ(b, expected);
}

TEST(ParallelFor, WorkersToldToStopAsTheyStartStillStop)
{
    // A worker may begin to run only after the word to stop was given; it must not wait for
    // a job then (the join would hang). Jobs between start and stop run as usual.
    for (int round = 0; round < 200; ++round) {
        CThreadPool pool;
        ASSERT_EQ(pool.Reserve(4), 4u);
        if (round % 2) {
            std::atomic<int> runs{0};
            auto body = [](void* context, unsigned) { static_cast<std::atomic<int>*>(context)->fetch_add(1); };
            pool.Run(8, 4, +body, &runs);
            EXPECT_EQ(runs.load(), 8);
        }
        pool.StopWorkers();
        EXPECT_EQ(pool.Workers(), 0u);
    }
}

#if defined(__linux__)
TEST(ParallelFor, TheProcessorCountIsOfThoseTheProgramMayRunOn)
{
    // A process held to one processor (taskset, a container) counts one.
    cpu_set_t all, one;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned held = MachineThreadCount();
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(held, 1u);
    EXPECT_EQ(MachineThreadCount(), static_cast<unsigned>(CPU_COUNT(&all)));
}
#endif

TEST(ParallelFor, TheWorldUsesTheMachinesProcessorsUnlessTold)
{
    CSimulationWorld world;
    EXPECT_EQ(world.ThreadCount(), MachineThreadCount());
    EXPECT_EQ(world.SetThreadCount(1), 1u);
    EXPECT_EQ(world.SetThreadCount(3), 3u);
    EXPECT_GE(CThreadPool::Shared().Workers(), 2u);
    EXPECT_EQ(world.SetThreadCount(0), MachineThreadCount());
}
