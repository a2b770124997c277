// Signals raised while their listeners change them: what each raise calls, and when what a removed
// listener holds (a script function, in a game) is let go of.
#include "engine/ui/signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using engine::ListenerId;
using engine::Signal;

// Held by a listener; counts as released once the listener's function object is gone.
struct Held {
  std::weak_ptr<int> probe;
  bool Released() const { return probe.expired(); }
};

TEST(SignalRaise, ChangesDuringARaiseTakeEffectFromTheNextOne) {
  Signal<int> s;
  std::vector<std::string> calls;
  ListenerId second = 0, third = 0;
  s.AddAuthored([&](int v) { calls.push_back("authored " + std::to_string(v)); });
  const ListenerId first = s.AddListener([&](int v) {
    calls.push_back("first " + std::to_string(v));
    if (v == 1) {
      s.RemoveListener(third);                                          // before its turn: not called
      s.AddListener([&](int w) { calls.push_back("added " + std::to_string(w)); });  // next raise
      s.AddAuthored([&](int w) { calls.push_back("authored later " + std::to_string(w)); });
    }
  });
  second = s.AddListener([&](int v) {
    calls.push_back("second " + std::to_string(v));
    if (v == 1) s.RemoveListener(second);  // itself, while running
  });
  third = s.AddListener([&](int v) { calls.push_back("third " + std::to_string(v)); });
  s.Raise(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"authored 1", "first 1", "second 1"}));
  EXPECT_EQ(s.ListenerCount(), 2u);  // first and the added one
  EXPECT_EQ(s.AuthoredCount(), 2u);
  calls.clear();
  s.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"authored 2", "authored later 2", "first 2", "added 2"}));
  EXPECT_TRUE(s.RemoveListener(first));
  EXPECT_FALSE(s.RemoveListener(first));
}

TEST(SignalRaise, WhatARemovedListenerHoldsGoesWhenItIsNoLongerRunning) {
  Signal<> s;
  auto selfHeld = std::make_shared<int>(1);
  auto otherHeld = std::make_shared<int>(2);
  Held self{selfHeld}, other{otherHeld};
  ListenerId selfId = 0, otherId = 0;
  bool selfSeenAlive = false;
  selfId = s.AddListener([&, keep = std::move(selfHeld)] {
    s.RemoveListener(otherId);
    EXPECT_TRUE(other.Released()) << "a listener that is not running is let go of at once";
    s.RemoveListener(selfId);
    selfSeenAlive = *keep == 1;  // still usable for the rest of its own call
  });
  otherId = s.AddListener([keep = std::move(otherHeld)] {});
  s.Raise();
  EXPECT_TRUE(selfSeenAlive);
  EXPECT_TRUE(self.Released());
  EXPECT_EQ(s.ListenerCount(), 0u);
}

TEST(SignalRaise, NestedRaisesAndFailuresLeaveTheListsWhole) {
  Signal<int> s;
  std::vector<int> seen;
  ListenerId id = s.AddListener([&](int v) {
    seen.push_back(v);
    if (v == 1) s.Raise(2);  // the same listener runs again inside itself
    if (v == 2) s.RemoveAllListeners();
  });
  s.AddListener([&](int v) { seen.push_back(10 + v); });
  s.Raise(1);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(s.ListenerCount(), 0u);
  EXPECT_FALSE(s.RemoveListener(id));

  s.AddListener([](int) { throw std::runtime_error("listener failed"); });
  s.AddListener([&](int v) { seen.push_back(v); });
  EXPECT_THROW(s.Raise(3), std::runtime_error);
  EXPECT_EQ(s.ListenerCount(), 2u);
  seen.clear();
  s.RemoveAllListeners();
  s.Raise(4);
  EXPECT_TRUE(seen.empty());
}

TEST(SignalRaise, ACopyTakenOrAssignedDuringARaiseKeepsOnlyTheAuthoredListeners) {
  Signal<> source;
  int authored = 0, runtime = 0;
  source.AddAuthored([&] { ++authored; });
  Signal<> target;
  target.AddListener([&] {
    ++runtime;
    target = source;  // replaces the lists this very listener runs from
  });
  target.Raise();
  EXPECT_EQ(runtime, 1);
  EXPECT_EQ(target.ListenerCount(), 0u);
  target.Raise();
  EXPECT_EQ(authored, 1);
  Signal<> copy(source);
  copy.AddListener([&] { ++runtime; });
  Signal<> copyOfCopy(copy);
  copyOfCopy.Raise();
  EXPECT_EQ(authored, 2);
  EXPECT_EQ(runtime, 1);
}

}  // namespace
