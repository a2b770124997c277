// What the HTTP tests share: the test CA as the trust override, the main-thread drain as the frames of a
// game, and the certificate fixtures.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "framework/core/multi_thread_manager.h"

namespace web_test {

inline std::filesystem::path Cert(const std::string& name) {
  return std::filesystem::path(WEB_TEST_CERTS) / name;
}

// Runs frames (drains of the main-thread queue) until `done` holds; false when it still does not after
// `limitSeconds`, so a hang fails the test instead of stalling the suite.
template <class Done>
bool PumpUntil(Done done, double limitSeconds = 20) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    CorvaneFramework::MultiThreadManager::DrainMainThreadActions();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Waits for every task thread to have left the task list, then runs the last queued actions.
inline bool SettleTasks() {
  const bool settled = PumpUntil([] { return CorvaneFramework::MultiThreadManager::TaskCount() == 0; });
  CorvaneFramework::MultiThreadManager::DrainMainThreadActions();
  return settled;
}

}  // namespace web_test
