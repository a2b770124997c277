#include "framework/log/log.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "bridge/lua_function.h"
#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "framework/core/app_const.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "framework/core/multi_thread_manager.h"
#include "framework/log/log_console.h"
#include "framework/log/rolling_file_appender.h"

namespace CorvaneFramework {
namespace {

const char* const kTags[] = {"DEBUG", "INFO", "WARN", "ERROR", "FATAL"};

// Keeps the appenders that were ever installed: a producer may still be inside one when it is replaced.
std::mutex g_appendersLock;
std::vector<std::shared_ptr<ILogAppender>>& OwnedAppenders() {
  static auto* owned = new std::vector<std::shared_ptr<ILogAppender>>();
  return *owned;
}

// Used only when "game.log" cannot be opened, so that logging never fails its callers.
class StderrAppender : public ILogAppender {
 public:
  void Log(LogData logData) override {
    const std::string text = logData.ToString();
    std::fprintf(stderr, "%s#%s\n", logData.Tag.c_str(), text.c_str());
  }
};

std::shared_ptr<ILogAppender> MakeFileAppender() {
  try {
    // The writer starts with the first record; starting it here could re-enter the logger's creation.
    RollingFileAppender::Options options;
    options.drainAtExit = true;
    return std::make_shared<RollingFileAppender>(std::move(options));
  } catch (const std::exception& e) {
    // An error on the engine console, so that a run that checks for errors sees it. Not through the
    // logger: it is being created.
    const std::string text = std::string("log file open failed: ") + e.what() + "; logging to stderr";
    if (engine::Engine* current = engine::Engine::CurrentOrNull()) {
      current->GetConsole().Error(text);
    } else {
      std::fprintf(stderr, "%s\n", text.c_str());
    }
    return std::make_shared<StderrAppender>();
  }
}

}  // namespace

Log::Log() {
  SetLogConsole(AppConst::LogConsole.load());
  SetLogAppender(MakeFileAppender());
  ListenToEngineLog();
}

Log::~Log() = default;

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

void Log::SetErrorLogCallFunc(const bridge::LuaFunction& errorLogInterceptor) {
  if (!errorLogInterceptor.IsAlive()) {
    SetErrorLogCallFunc(nullptr);
    return;
  }
  errorLogCallFunc_ = std::make_unique<bridge::LuaFunction>(errorLogInterceptor);
  hasInterceptor_.store(true);
}

void Log::SetErrorLogCallFunc(std::nullptr_t) {
  hasInterceptor_.store(false);
  errorLogCallFunc_.reset();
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
  if (!echo) {
    self.logAppender().Log(std::move(record));
    return;
  }
  // Records that reach the console or the interceptor are rare enough to keep a copy of.
  const LogData kept = record;
  self.logAppender().Log(std::move(record));
  LogConsoleEcho(level >= ERROR     ? engine::MessageType::kError
                 : level == WARNING ? engine::MessageType::kWarning
                                    : engine::MessageType::kLog,
                 kept.ToString());
  if (level >= ERROR) self.Intercept(kept);
}

void Log::OnEngineMessage(const engine::ConsoleMessage& message) {
  const char* typeName = message.type == engine::MessageType::kException ? "Exception"
                         : message.type == engine::MessageType::kAssert  ? "Assert"
                                                                         : nullptr;
  if (typeName == nullptr) return;
  LogData record(CompositeFormat("uncatch error, msg:{0}, type:{1}", {message.text, typeName}), kTags[ERROR],
                 message.stackTrace.empty() ? std::nullopt : std::optional<std::string>(message.stackTrace));
  const LogData kept = record;
  logAppender().Log(std::move(record));
  if (GetLogConsole()) LogConsoleEcho(engine::MessageType::kLog, kept.ToString());
  Intercept(kept);
}

void Log::Intercept(const LogData& record) {
  if (!hasInterceptor_.load()) return;
  if (CorvaneAppFacade::Instance().GetManager<MultiThreadManager>(ManagerName::MultiThread) == nullptr)
    return;
  // The function itself is read on the main thread when the action runs: a Lua reference must not be
  // copied on a background thread, and one removed meanwhile is simply not called.
  MultiThreadManager::RunOnMainThread([text = record.ToString()] { Instance().CallInterceptor(text); });
}

void Log::CallInterceptor(const std::string& text) {
  if (errorLogCallFunc_ && errorLogCallFunc_->IsAlive()) {
    // Keep the function alive across the call even if the script replaces it from inside.
    const bridge::LuaFunction function = *errorLogCallFunc_;
    function.Call(text);
  }
}

}  // namespace CorvaneFramework
