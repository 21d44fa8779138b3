// The shared worker pool.
#include "simulation/parallel_for.h"

#include <system_error>

namespace nimbrel {

unsigned MachineThreadCount()
{
    const unsigned n = std::thread::hardware_concurrency();
    return n ? n : 1;
}

namespace {
std::atomic<unsigned> g_programThreads{0};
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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    workerCount_.store(0, std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = false;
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
    return static_cast<unsigned>(workers_.size()) + 1;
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
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // A worker that woke late for the previous job may still be leaving it.
        idle_.wait(lock, [this] { return active_ == 0; });
        part_ = part;
        context_ = context;
        parts_ = parts;
        next_.store(0, std::memory_order_relaxed);
        allowed_ = threads - 1;
        ++generation_;
    }
    wake_.notify_all();
    Drain(part, context, parts);
    std::unique_lock<std::mutex> lock(mutex_);
    // Every part is claimed; the workers that joined finish theirs.
    idle_.wait(lock, [this] { return active_ == 0; });
    allowed_ = 0;
}

void CThreadPool::Work(unsigned id)
{
    uint64_t seen = 0;
    for (;;) {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || (generation_ != seen && id < allowed_); });
        if (stop_) return;
        seen = generation_;
        ++active_;
        void (*const part)(void*, unsigned) = part_;
        void* const context = context_;
        const unsigned parts = parts_;
        lock.unlock();
        Drain(part, context, parts);
        lock.lock();
        if (--active_ == 0) idle_.notify_all();
    }
}

}  // namespace nimbrel
