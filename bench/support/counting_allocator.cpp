/*
 * Replaces the program's ordinary global new and delete with malloc and free, adding one to a
 * shared tally when the calling thread's flag or the process-wide flag is set.
 */
#include "bench/support/counting_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> g_allocations{0};
std::atomic<bool> g_everywhere{false};
thread_local bool t_here = false;

void Count() {
  if (t_here || g_everywhere.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

namespace corvane_bench {
std::uint64_t Allocations() { return g_allocations.load(); }
void ResetAllocations() { g_allocations.store(0); }
void CountHere(bool on) { t_here = on; }
void CountEverywhere(bool on) { g_everywhere.store(on); }
}  // namespace corvane_bench

void* operator new(std::size_t size) {
  Count();
  // malloc(0) may return null, which would read as out of memory here, so an empty request asks
  // for one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The forwarded call does the counting, so an array adds one, not two.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  Count();
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
