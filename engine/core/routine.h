// Frame routines: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   engine::Routine Blink(int times) {
//     for (int i = 0; i < times; ++i) { Toggle(); co_await engine::WaitSeconds{0.5f}; }
//   }
//   RoutineHandle h = StartRoutine(Blink(3));   // runs up to the first co_await before returning
//
// Awaitables: NextFrame (resumes after the next frame's updates), WaitSeconds (scaled time),
// WaitRealSeconds (unscaled), EndOfFrame (after late update and the layout/render pass of this frame),
// WaitUntil / WaitWhile (a predicate checked once per frame), WaitFor (an AsyncOperation), and another
// Routine (runs as a nested step; its exception propagates to the awaiting routine). Every wait except
// EndOfFrame and a nested routine lasts at least until the next frame.
//
// An exception escaping a routine ends it and is reported on the console as an exception message.
// Member coroutines may use `this` freely: a routine never outlives its owner. Lambda coroutines must
// not capture by reference anything that dies before the routine does.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/async_operation.h"

namespace engine {

class RoutineScheduler;

struct RoutineHandle {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
  bool IsValid() const { return generation != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

class Routine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;
    std::uint32_t slot = 0;
    std::coroutine_handle<promise_type> continuation;  // the routine awaiting this one, if nested
    std::exception_ptr exception;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
  };
  using Coro = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : coro_(std::exchange(o.coro_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      coro_ = std::exchange(o.coro_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool IsEmpty() const { return !coro_; }
  Coro Release() { return std::exchange(coro_, {}); }

  // Awaiting a routine from another routine runs it as a nested step.
  bool await_ready() const noexcept { return !coro_ || coro_.done(); }
  std::coroutine_handle<> await_suspend(Coro awaiting);
  void await_resume();

 private:
  explicit Routine(Coro c) : coro_(c) {}
  void Reset() {
    if (coro_) coro_.destroy();
    coro_ = {};
  }
  Coro coro_;
};

// Wait descriptions. Each awaitable records what the routine waits for; the scheduler resumes it.
enum class WaitKind : std::uint8_t {
  kNone,
  kNextFrame,
  kSeconds,
  kRealSeconds,
  kEndOfFrame,
  kPredicate,
  kAsync
};

namespace detail {
void SetCurrentRoutine(Routine::promise_type& p, Routine::Coro c);
void SuspendRoutine(Routine::promise_type& p, WaitKind kind, double seconds, std::function<bool()> predicate,
                    AsyncOperationPtr op);
}  // namespace detail

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Coro h) {
    detail::SuspendRoutine(h.promise(), WaitKind::kNextFrame, 0, {}, {});
  }
  void await_resume() const noexcept {}
};

struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Coro h) {
    detail::SuspendRoutine(h.promise(), WaitKind::kEndOfFrame, 0, {}, {});
  }
  void await_resume() const noexcept {}
};

// Every awaitable with state has a constructor: brace-initialised aggregates used as co_await operands
// are destroyed twice by some compilers.
struct WaitSeconds {
  explicit WaitSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Coro h) {
    detail::SuspendRoutine(h.promise(), WaitKind::kSeconds, seconds, {}, {});
  }
  void await_resume() const noexcept {}
};

struct WaitRealSeconds {
  explicit WaitRealSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Coro h) {
    detail::SuspendRoutine(h.promise(), WaitKind::kRealSeconds, seconds, {}, {});
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Coro h) {
    detail::SuspendRoutine(h.promise(), WaitKind::kPredicate, 0, predicate, {});
  }
  void await_resume() const noexcept {}
};

struct WaitWhile {
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Coro h) {
    auto p = predicate;
    detail::SuspendRoutine(h.promise(), WaitKind::kPredicate, 0, [p] { return !p(); }, {});
  }
  void await_resume() const noexcept {}
};

struct WaitFor {
  explicit WaitFor(AsyncOperationPtr op) : operation(std::move(op)) {}
  AsyncOperationPtr operation;
  bool await_ready() const noexcept { return !operation; }
  void await_suspend(Routine::Coro h) {
    detail::SuspendRoutine(h.promise(), WaitKind::kAsync, 0, {}, operation);
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
