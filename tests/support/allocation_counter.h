// Counting replacement of the global allocation functions, for tests that prove a code path
// allocates nothing. Every file may include this header for the two functions; exactly one
// file of a test program defines NIMBREL_DEFINE_ALLOCATION_COUNTER before including it, which
// installs the replacement for that whole program. Counting happens only while switched on.
#pragma once

namespace nimbrel::test {
void CountAllocations(bool on);
long AllocationCount();
}  // namespace nimbrel::test

#ifdef NIMBREL_DEFINE_ALLOCATION_COUNTER

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_countAllocations{false};
std::atomic<long> g_allocations{0};

void* CountedAllocate(std::size_t size) noexcept
{
    if (g_countAllocations.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

// Out of line so that the compiler does not see free() meet a pointer from operator new.
[[gnu::noinline]] void CountedFree(void* p) noexcept { std::free(p); }
}  // namespace

namespace nimbrel::test {
void CountAllocations(bool on) { g_countAllocations.store(on); }
long AllocationCount() { return g_allocations.load(); }
}  // namespace nimbrel::test

void* operator new(std::size_t size)
{
    if (void* p = CountedAllocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* p = CountedAllocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { CountedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { CountedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { CountedFree(p); }

#endif
