// The engine's log: typed messages and a subscriber stream.
//
// Thread-safe: any thread may write. Subscribers are called on the writing thread, in subscription
// order, with no engine lock held, so a subscriber may write again or take its own locks. After
// Unsubscribe returns, that subscriber is not running on any other thread and will not be called again
// (called from inside that subscriber, it returns at once and the call in progress finishes normally).
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

enum class MessageType { kLog, kWarning, kError, kException, kAssert };

// "log", "warning", "error", "exception", "assert".
const char* MessageTypeName(MessageType type);

struct ConsoleMessage {
  MessageType type;
  std::string text;
  std::string stackTrace;  // where it came from, when known (may be empty)
};

using SubscriberId = std::uint64_t;

class Console {
 public:
  using Subscriber = std::function<void(const ConsoleMessage&)>;
  Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Write(MessageType type, std::string text, std::string stackTrace = {});
  void Log(std::string text) { Write(MessageType::kLog, std::move(text)); }
  void Warning(std::string text) { Write(MessageType::kWarning, std::move(text)); }
  void Error(std::string text) { Write(MessageType::kError, std::move(text)); }
  void Exception(std::string text, std::string stackTrace = {}) {
    Write(MessageType::kException, std::move(text), std::move(stackTrace));
  }
  void Assert(std::string text) { Write(MessageType::kAssert, std::move(text)); }
  // Reports the exception in `e` (what() of a std::exception, else "unknown exception"); `where` goes
  // to the stack trace field.
  void ReportException(std::exception_ptr e, std::string where = {});

  SubscriberId Subscribe(Subscriber fn);
  void Unsubscribe(SubscriberId id);

  // Messages written so far, by type.
  std::uint64_t Count(MessageType type) const { return counts_[static_cast<int>(type)].load(); }

 private:
  struct Entry {
    SubscriberId id;
    Subscriber fn;
    std::atomic<int> active{0};
    std::atomic<bool> removed{false};
  };
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<std::shared_ptr<Entry>> subscribers_;
  SubscriberId nextId_ = 1;
  std::array<std::atomic<std::uint64_t>, 5> counts_{};
};

}  // namespace engine
