// The shared worker pool.
#include "simulation/parallel_for.h"

#include <system_error>

#if defined(__linux__)
#include <sched.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace nimbrel {

unsigned MachineThreadCount()
{
#if defined(__linux__)
    // The processors this process may run on (a container or taskset may give it fewer than
    // the machine has).
    cpu_set_t allowed;
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    const unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

namespace {
std::atomic<unsigned> g_programThreads{0};

// A pause in a loop that looks at memory another thread will change.
inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}
}

unsigned ProgramThreadCount()
{
    const unsigned n = g_programThreads.load(std::memory_order_relaxed);
    return n ? n : MachineThreadCount();
}

void SetProgramThreadCount(unsigned threads) { g_programThreads.store(threads, std::memory_order_relaxed); }

CThreadPool& CThreadPool::Shared()
{
    static CThreadPool pool;
    return pool;
}

CThreadPool::~CThreadPool() { StopWorkers(); }

void CThreadPool::StopWorkers()
{
    std::lock_guard<std::mutex> job(jobs_);
    stop_.store(true);
    state_.fetch_add(2);
    state_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    workerCount_.store(0, std::memory_order_relaxed);
    stop_.store(false);
}

unsigned CThreadPool::Reserve(unsigned threads)
{
    std::lock_guard<std::mutex> job(jobs_);
    while (workers_.size() + 1 < threads) {
        const auto id = static_cast<unsigned>(workers_.size());
        try {
            workers_.emplace_back([this, id] { Work(id); });
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
        workerCount_.store(static_cast<unsigned>(workers_.size()), std::memory_order_relaxed);
    }
    // Looking for work only pays while every thread has a processor of its own.
    looks_.store(workers_.size() + 1 <= MachineThreadCount(), std::memory_order_relaxed);
    return static_cast<unsigned>(workers_.size()) + 1;
}

uint32_t CThreadPool::AwaitChange(const std::atomic<uint32_t>& value, uint32_t seen) const
{
    // Some tens of microseconds of looking, then a few turns offered to other threads, then
    // sleep.
    constexpr int kYields = 16;
    const int looks = looks_.load(std::memory_order_relaxed) ? 4096 : 0;
    for (int i = 0; i < looks + kYields; ++i) {
        const uint32_t now = value.load(std::memory_order_acquire);
        if (now != seen) return now;
        if (i < looks)
            CpuRelax();
        else
            std::this_thread::yield();
    }
    value.wait(seen, std::memory_order_acquire);
    return value.load(std::memory_order_acquire);
}

void CThreadPool::Drain(void (*part)(void*, unsigned), void* context, unsigned parts)
{
    for (unsigned i = next_.fetch_add(1, std::memory_order_relaxed); i < parts;
         i = next_.fetch_add(1, std::memory_order_relaxed))
        part(context, i);
}

void CThreadPool::Run(unsigned parts, unsigned threads, void (*part)(void*, unsigned), void* context)
{
    std::unique_lock<std::mutex> job(jobs_, std::try_to_lock);
    if (!job.owns_lock() || workers_.empty()) {
        for (unsigned i = 0; i < parts; ++i) part(context, i);
        return;
    }
    // Closed, and the workers of the last job have left it: the fields are ours.
    part_ = part;
    context_ = context;
    parts_ = parts;
    allowed_ = threads - 1;
    next_.store(0, std::memory_order_relaxed);
    const uint32_t open = (state_.load(std::memory_order_relaxed) + 2) | kOpen;
    state_.store(open, std::memory_order_seq_cst);
    state_.notify_all();
    Drain(part, context, parts);
    // Every part is claimed. Closed, no worker joins any more; those that joined finish
    // their parts (a worker that enters now finds the job closed and leaves at once).
    state_.store(open & ~kOpen, std::memory_order_seq_cst);
    for (uint32_t inside = active_.load(std::memory_order_seq_cst); inside != 0;
         inside = active_.load(std::memory_order_seq_cst))
        AwaitChange(active_, inside);
}

void CThreadPool::Work(unsigned id)
{
    // A worker may start after the word to stop was given: it looks at the word first.
    for (uint32_t seen = state_.load(std::memory_order_acquire);; seen = AwaitChange(state_, seen)) {
        if (stop_.load()) return;
        if (!(seen & kOpen)) continue;
        active_.fetch_add(1, std::memory_order_seq_cst);
        // Still the job that was seen open: its fields were written before it opened, and
        // they stay until this worker has left it.
        if (state_.load(std::memory_order_seq_cst) == seen && id < allowed_) Drain(part_, context_, parts_);
        if (active_.fetch_sub(1, std::memory_order_seq_cst) == 1) active_.notify_all();
    }
}

}  // namespace nimbrel
