// Timing for the benchmark programs that print their own figures. Most time each way of doing the work
// once per round, alternating with the others, and take the median of its rounds, so a slow moment of the
// machine shifts one round of every way rather than all rounds of one.
#pragma once

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace corvane_bench {

// The wall time of one run of `work`.
template <class F>
double Seconds(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  std::forward<F>(work)();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> rounds) {
  std::sort(rounds.begin(), rounds.end());
  return rounds[rounds.size() / 2];
}

}  // namespace corvane_bench
