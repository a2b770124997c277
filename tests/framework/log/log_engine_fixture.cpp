/*
 * Brings up an engine for a test, links the shared logger to it and to the capturing appender, and
 * takes it down again. Console messages arrive through a subscription and gather in a list under a
 * mutex. TakeConsole hands that list over and leaves it empty for the next check.
 */
#include "tests/framework/log/log_engine_fixture.h"

namespace CorvaneFramework::testing {

void LogEngineTest::SetUp() {
  engine::EngineConfig config;
  config.paths = {dir_ / "data", dir_ / "data", dir_ / "persistent"};
  config.persistentSettings = false;
  engine_ = std::make_unique<engine::Engine>(config);
  subscription_ = engine_->GetConsole().Subscribe([this](const engine::ConsoleMessage& m) {
    if (m.type == engine::MessageType::kException || m.type == engine::MessageType::kAssert) return;
    std::lock_guard lock(consoleLock_);
    console_.push_back({m.type, m.text});
  });
  Log& log = Log::Instance();
  log.ListenToEngineLog();
  log.SetLogAppender(capture_);
  log.SetLogLevel(Log::INFO);
  log.SetLogConsole(false);
}

void LogEngineTest::TearDown() {
  Log& log = Log::Instance();
  log.SetLogLevel(Log::INFO);
  log.SetLogConsole(false);
  log.SetErrorLogCallFunc(nullptr);
  // The subscription's callback uses this fixture, so it ends while the console still exists.
  engine_->GetConsole().Unsubscribe(subscription_);
  engine_.reset();
}

std::vector<ConsoleLine> LogEngineTest::TakeConsole() {
  std::lock_guard lock(consoleLock_);
  return std::exchange(console_, {});
}

}  // namespace CorvaneFramework::testing
