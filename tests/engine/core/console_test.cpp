/*
 * Writes to a console and checks the order, type and text its subscribers receive, including when
 * a callback writes or unsubscribes during delivery and when several threads write at once. Each
 * test has its own Console and collects deliveries in locals captured by reference. Those locals
 * must stay alive for as long as a delivery can reach them.
 */
#include "engine/core/console.h"

#include <gmock/gmock.h>

#include <thread>

namespace engine {
namespace {

using ::testing::ElementsAre;

TEST(ConsoleTest, SubscribersSeeEveryMessageWithItsType) {
  Console console;
  std::vector<std::string> seen;
  SubscriberId id = console.Subscribe(
      [&](const ConsoleMessage& m) { seen.push_back(std::string(MessageTypeName(m.type)) + ":" + m.text); });
  console.Log("a");
  console.Warning("b");
  console.Error("c");
  console.Exception("d");
  console.Assert("e");
  console.Unsubscribe(id);
  console.Log("after");
  EXPECT_THAT(seen, ElementsAre("log:a", "warning:b", "error:c", "exception:d", "assert:e"));
  // Counting goes on without subscribers: "a" and "after" make two.
  EXPECT_EQ(console.Count(MessageType::kLog), 2u);
}

TEST(ConsoleTest, SubscriberMayWriteAndUnsubscribeFromInsideItsCall) {
  Console console;
  std::vector<std::string> seen;
  // The callback captures this variable by reference, since the id exists only once Subscribe
  // returns.
  SubscriberId self = 0;
  self = console.Subscribe([&](const ConsoleMessage& m) {
    seen.push_back(m.text);
    // The nested text matches no branch, so the recursion ends after one level.
    if (m.text == "first") console.Log("nested");
    if (m.text == "stop") console.Unsubscribe(self);
  });
  SubscriberId other = 0;
  other = console.Subscribe([&](const ConsoleMessage& m) {
    if (m.text == "drop-other") console.Unsubscribe(other);
  });
  console.Log("first");
  console.Log("drop-other");
  console.Log("stop");
  console.Log("gone");
  EXPECT_THAT(seen, ElementsAre("first", "nested", "drop-other", "stop"));
}

TEST(ConsoleTest, ManyThreadsWriteWhileOthersSubscribeAndLeave) {
  Console console;
  std::atomic<int> received{0};
  // Subscribed before the first writer starts, so it misses nothing: 4 threads x 2000 writes =
  // 8000.
  console.Subscribe([&](const ConsoleMessage&) { received.fetch_add(1); });
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&console] {
      for (int i = 0; i < 2000; ++i) console.Log("x");
    });
  }
  for (int i = 0; i < 200; ++i) {
    std::atomic<int> local{0};
    SubscriberId id = console.Subscribe([&local](const ConsoleMessage&) { local.fetch_add(1); });
    console.Unsubscribe(id);  // after this, `local` may die: no call may still be running
  }
  for (auto& w : writers) w.join();
  EXPECT_EQ(received.load(), 8000);
}

TEST(ConsoleTest, ReportsExceptionTexts) {
  Console console;
  std::vector<std::string> seen;
  console.Subscribe([&](const ConsoleMessage& m) { seen.push_back(m.text + "|" + m.stackTrace); });
  console.ReportException(std::make_exception_ptr(std::runtime_error("boom")), "where");
  // An int is not a std::exception, so a fixed text is reported; the omitted argument leaves the
  // stack trace empty.
  console.ReportException(std::make_exception_ptr(7));
  EXPECT_THAT(seen, ElementsAre("boom|where", "unknown exception|"));
}

}  // namespace
}  // namespace engine
