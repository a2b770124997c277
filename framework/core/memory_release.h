#pragma once

#include <cstdint>
#include <functional>

namespace CorvaneFramework {

// What "clear memory" does: every step registered by the rooms that hold memory worth giving back (the
// Lua host's full collection, the engine's release of unused assets), in registration order. Main thread.
class MemoryRelease {
 public:
  using Step = std::function<void()>;
  using StepId = std::uint64_t;

  static StepId AddStep(Step step);
  static void RemoveStep(StepId id);
  static void ClearMemory();
  // How many times ClearMemory ran in this process.
  static std::uint64_t ClearCount();
};

}  // namespace CorvaneFramework
