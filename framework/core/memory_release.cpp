/*
 * Keeps a process-wide list of steps and runs them in the order they were added. AddStep hands out
 * the id that RemoveStep takes, and ClearMemory counts the run before it calls the steps.
 */
#include "framework/core/memory_release.h"

#include <utility>
#include <vector>

namespace CorvaneFramework {

namespace {

struct Steps {
  std::vector<std::pair<MemoryRelease::StepId, MemoryRelease::Step>> list;
  MemoryRelease::StepId next = 1;
  std::uint64_t clears = 0;
};

Steps& Registered() {
  static Steps steps;
  return steps;
}

}  // namespace

MemoryRelease::StepId MemoryRelease::AddStep(Step step) {
  Steps& steps = Registered();
  const StepId id = steps.next++;
  steps.list.emplace_back(id, std::move(step));
  return id;
}

void MemoryRelease::RemoveStep(StepId id) {
  std::erase_if(Registered().list, [id](const auto& entry) { return entry.first == id; });
}

void MemoryRelease::ClearMemory() {
  Steps& steps = Registered();
  ++steps.clears;
  // A copy, so that a step may add or remove steps.
  const auto list = steps.list;
  // A step removed during the run is still called this time, and one added waits for the next run.
  for (const auto& [id, step] : list) step();
}

std::uint64_t MemoryRelease::ClearCount() {
  return Registered().clears;
}

}  // namespace CorvaneFramework
