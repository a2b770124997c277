#include "framework/log/log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace CorvaneFramework {
namespace {

const char* const kTags[] = {"DEBUG", "INFO", "WARN", "ERROR", "FATAL"};

enum class ConsoleKind { kInfo, kWarning, kError };

// Until the engine console is wired in, echoes go to stderr.
void EchoToConsole(ConsoleKind kind, const std::string& text) {
  const char* prefix = kind == ConsoleKind::kError     ? "[error] "
                       : kind == ConsoleKind::kWarning ? "[warning] "
                                                       : "";
  std::fprintf(stderr, "%s%s\n", prefix, text.c_str());
}

// Keeps records until the file writer takes over.
class DiscardAppender : public ILogAppender {
 public:
  void Log(LogData) override {}
};

std::mutex g_appendersLock;
std::vector<std::shared_ptr<ILogAppender>>& OwnedAppenders() {
  static auto* owned = new std::vector<std::shared_ptr<ILogAppender>>();
  return *owned;
}

}  // namespace

Log::Log() {
  SetLogAppender(std::make_shared<DiscardAppender>());
}

Log& Log::Instance() {
  // Never destroyed: background threads may still log while the process exits.
  static Log* const instance = [] {
    Log* log = new Log();
    INIT.store(true);
    return log;
  }();
  return *instance;
}

void Log::SetLogAppender(std::shared_ptr<ILogAppender> appender) {
  if (!appender) return;
  std::lock_guard lock(g_appendersLock);
  OwnedAppenders().push_back(appender);
  appender_.store(appender.get(), std::memory_order_release);
}

std::string Log::ExtractAllStackTrace(const std::exception& exception, std::string_view, int) {
  return exception.what();
}

bool Log::Recorded(int level) {
  return level >= FATAL || Instance().GetLogLevel() <= level;
}

void Log::Write(int level, std::string log, std::optional<std::string> track) {
  Log& self = Instance();
  LogData record(std::move(log), kTags[level], std::move(track));
  const bool echo = level >= ERROR || (level >= INFO && self.GetLogConsole());
  std::string text = echo ? record.ToString() : std::string();
  self.logAppender().Log(std::move(record));
  if (echo) {
    EchoToConsole(level >= ERROR     ? ConsoleKind::kError
                  : level == WARNING ? ConsoleKind::kWarning
                                     : ConsoleKind::kInfo,
                  text);
  }
}

}  // namespace CorvaneFramework
