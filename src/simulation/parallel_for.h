// ParallelFor: runs the numbered parts of a job on the calling thread and a pool of worker
// threads made once for the whole program. Parts are claimed in turn, so which thread runs
// which part varies from run to run; callers make every part compute the same bits whoever
// runs it. Nothing is allocated per job. A job is handed to the workers without a lock, and a
// worker looks for the next job for a short while before it sleeps: a simulation's substeps
// come one after another, and waking a sleeping thread costs more than a light substep.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace nimbrel {

// The count of processors the program may run on, at least 1.
unsigned MachineThreadCount();

// The thread count for work beside the substeps (a motion frame's encoding): the count the
// simulation world was last set to; the machine's until then.
unsigned ProgramThreadCount();
void SetProgramThreadCount(unsigned threads);

class CThreadPool {
public:
    // The program's pool. It starts without workers; Reserve adds them.
    static CThreadPool& Shared();

    CThreadPool() = default;
    CThreadPool(const CThreadPool&) = delete;
    CThreadPool& operator=(const CThreadPool&) = delete;
    ~CThreadPool();

    // Makes sure that `threads` threads (the caller and threads - 1 workers) can share a job.
    // Starts the missing workers; returns how many threads can work together, which is fewer
    // when a thread cannot be started. Call it outside the work that must not allocate.
    unsigned Reserve(unsigned threads);
    // Stops and joins every worker, so that a module's shutdown leaves no thread behind; a
    // later Reserve starts them again. Never called while a job runs.
    void StopWorkers();
    unsigned Workers() const { return workerCount_.load(std::memory_order_relaxed); }

    // Runs part(context, i) for every i in [0, parts), on the caller and at most threads - 1
    // workers, and returns when every part has finished. While another thread's job holds
    // the pool, the caller runs every part itself.
    void Run(unsigned parts, unsigned threads, void (*part)(void*, unsigned), void* context);

private:
    void Work(unsigned id);
    // Claims and runs parts of the current job until none is left.
    void Drain(void (*part)(void*, unsigned), void* context, unsigned parts);
    // Waits until `value` differs from `seen`, looking for a while before sleeping when every
    // thread has a processor; returns the value seen.
    uint32_t AwaitChange(const std::atomic<uint32_t>& value, uint32_t seen) const;

    std::mutex jobs_;  // one job at a time
    std::vector<std::thread> workers_;  // changed under jobs_
    std::atomic<unsigned> workerCount_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> looks_{true};  // the workers and the caller fit the processors
    // The job's state: a count bumped for every job (and to wake workers to stop), times two,
    // plus kOpen while the job takes workers. The job's fields are written only while it is
    // closed and no worker that saw it open is still inside (active_).
    static constexpr uint32_t kOpen = 1;
    std::atomic<uint32_t> state_{0};
    std::atomic<uint32_t> active_{0};  // workers inside a job
    unsigned allowed_ = 0;  // workers with an id below this join the job
    void (*part_)(void*, unsigned) = nullptr;
    void* context_ = nullptr;
    unsigned parts_ = 0;
    std::atomic<unsigned> next_{0};
};

// Runs body(i) for i in [0, parts) on up to `threads` threads of the shared pool.
template <typename Body>
void ParallelFor(unsigned threads, unsigned parts, Body& body)
{
    if (threads <= 1 || parts <= 1) {
        for (unsigned i = 0; i < parts; ++i) body(i);
        return;
    }
    CThreadPool::Shared().Run(
        parts, threads, [](void* b, unsigned i) { (*static_cast<Body*>(b))(i); }, &body);
}

}  // namespace nimbrel
