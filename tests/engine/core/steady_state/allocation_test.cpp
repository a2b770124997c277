// The steady-state frame must not allocate: counted with a replaced global operator new, in a program
// of its own so the other engine tests keep the standard allocator (and memory checkers stay quiet).
#include <gtest/gtest.h>

// The replaced operators below pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/engine/core/test_support.h"

namespace {
std::atomic<long> g_allocations{0};
std::atomic<bool> g_counting{false};
// A place to break on in a debugger when the count is not zero.
[[gnu::noinline]] void CountedAllocation() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

void* operator new(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) CountedAllocation();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace engine::testing {
namespace {

class Busy : public Component {
 public:
  int updates = 0;

 protected:
  void OnUpdate() override { ++updates; }
  void OnLateUpdate() override { ++updates; }
  void OnFixedUpdate() override { ++updates; }
};

Routine Forever(int* n, bool endOfFrame) {
  while (true) {
    ++*n;
    if (endOfFrame) {
      co_await EndOfFrame{};
    } else {
      co_await NextFrame{};
    }
  }
}

Routine Waiting(int* n) {
  while (true) {
    co_await WaitSeconds(0.05f);
    ++*n;
  }
}

class SteadyStateTest : public EngineTest {};

TEST_F(SteadyStateTest, FramesAllocateNothingOnceEverythingRuns) {
  int resumes = 0, hooks = 0, calls = 0;
  std::vector<Busy*> busy;
  for (int i = 0; i < 200; ++i) busy.push_back(SceneObject::Create("o")->AddComponent<Busy>());
  for (int i = 0; i < 20; ++i) {
    busy[i]->StartRoutine(Forever(&resumes, i % 2 == 0));
    busy[i]->StartRoutine(Waiting(&resumes));
  }
  busy[0]->ScheduleRepeating(0, 0.02f, [&calls] { ++calls; });
  engine_->GetLoop().AddHook(FramePhase::kLayout, [&hooks] { ++hooks; });
  Step(10);
  g_counting = true;
  Step(50);
  g_counting = false;
  EXPECT_EQ(g_allocations.load(), 0);
  EXPECT_GT(resumes, 50 * 20);
  EXPECT_EQ(hooks, 60);
  EXPECT_GE(calls, 50);
}

}  // namespace
}  // namespace engine::testing
