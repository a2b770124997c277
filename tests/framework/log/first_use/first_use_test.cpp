// In a program of its own: the logger must not exist yet when the threads race to create it.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "framework/log/log.h"

namespace CorvaneFramework {
namespace {

TEST(LogInstance, ConcurrentFirstUseMakesOneLogger) {
  ASSERT_FALSE(Log::INIT.load()) << "the logger already existed: the race was not tested";
  std::vector<std::thread> threads;
  std::vector<Log*> seen(8, nullptr);
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[i] = &Log::Instance(); });
  for (auto& thread : threads) thread.join();
  for (Log* log : seen) EXPECT_EQ(log, seen[0]);
  EXPECT_TRUE(Log::INIT.load());
}

}  // namespace
}  // namespace CorvaneFramework
