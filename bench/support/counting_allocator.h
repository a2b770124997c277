// Counts the heap allocations made through operator new while counting is on: on the calling thread
// only (so the benchmark library's own bookkeeping around a measured loop stays out), or on every thread
// (for work that completes on a socket or task thread).
#pragma once

#include <cstdint>

namespace corvane_bench {

std::uint64_t Allocations();
void ResetAllocations();
void CountHere(bool on);
void CountEverywhere(bool on);

// Counts on this thread for its lifetime.
struct CountedScope {
  CountedScope() { CountHere(true); }
  ~CountedScope() { CountHere(false); }
  CountedScope(const CountedScope&) = delete;
  CountedScope& operator=(const CountedScope&) = delete;
};

}  // namespace corvane_bench
