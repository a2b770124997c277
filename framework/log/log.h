#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/log/composite_format.h"
#include "framework/log/log_appender.h"
#include "framework/log/log_data.h"

namespace bridge {
class LuaFunction;
}

namespace engine {
struct ConsoleMessage;
}

namespace CorvaneFramework {

namespace log_detail {
template <typename... Args>
struct FirstIsException : std::false_type {};
template <typename First, typename... Rest>
struct FirstIsException<First, Rest...> : std::is_base_of<std::exception, std::remove_cvref_t<First>> {};
}  // namespace log_detail

// The framework's single logger. Every level has its forms as static operations:
//   level(log)                               the text form of log
//   levelFormat(fmt, args...)                a composite format ("{0}", "{1}", ...) of the arguments
//   level(log, track)                        with a second text (warn, error, fatal)
//   levelFormatWithTrack(fmt, track, args...)
//   level(log, e)                            with the exception's message as second text
//   levelFormat(fmt, e, args...)
// A record goes to the appender, then (by level) to the console, then (errors) to the script interceptor.
// A bad composite format throws FormatException to the caller and records nothing.
// Any thread may log; the first use creates the logger (and opens "game.log").
class Log {
 public:
  static constexpr int DEBUG = 0;
  static constexpr int INFO = 1;
  static constexpr int WARNING = 2;
  static constexpr int ERROR = 3;
  static constexpr int FATAL = 4;

  // True once the logger has been constructed.
  static inline std::atomic<bool> INIT{false};

  // The logger, created on first use (safe against concurrent first use).
  static Log& Instance();

  // Lowest level that is recorded (default INFO). Fatal records are always kept.
  int GetLogLevel() const { return logLevel_.load(std::memory_order_relaxed); }
  void SetLogLevel(int level) { logLevel_.store(level, std::memory_order_relaxed); }
  // Whether info and warning records are echoed to the engine console.
  bool GetLogConsole() const { return logConsole_.load(std::memory_order_relaxed); }
  void SetLogConsole(bool on) { logConsole_.store(on, std::memory_order_relaxed); }

  // The one appender records go to. Replacing it keeps the old one alive (another thread may be handing it
  // a record at that moment); meant for tools and tests that write elsewhere.
  ILogAppender& logAppender() const { return *appender_.load(std::memory_order_acquire); }
  void SetLogAppender(std::shared_ptr<ILogAppender> appender);

  // Installs the script function that every error, fatal and engine-exception record is handed to (as its
  // text form, on the main thread during the next drain of the main-thread queue). An unset function or
  // nullptr removes it. Main thread only.
  void SetErrorLogCallFunc(const bridge::LuaFunction& errorLogInterceptor);
  void SetErrorLogCallFunc(std::nullptr_t);

  // Follows the log stream of the current engine (exceptions and failed assertions become "uncatch error"
  // records). Done at creation and again whenever the logger notices that the current engine changed.
  void ListenToEngineLog();

  // The exception's message; the other two arguments are not used.
  static std::string ExtractAllStackTrace(const std::exception& exception, std::string_view lastStackTrace,
                                          int exCount);

  // debug ------------------------------------------------------------------------------------------------
  template <typename T>
  static void debug(const T& log) {
    if (Recorded(DEBUG)) Write(DEBUG, ToLogText(log), std::nullopt);
  }
  template <typename... Args>
  static void debugFormat(std::string_view fmt, const Args&... args) {
    if (Recorded(DEBUG)) Write(DEBUG, CompositeFormat(fmt, {FormatArg(args)...}), std::nullopt);
  }

  // info -------------------------------------------------------------------------------------------------
  template <typename T>
  static void info(const T& log) {
    if (Recorded(INFO)) Write(INFO, ToLogText(log), std::nullopt);
  }
  template <typename... Args>
  static void infoFormat(std::string_view fmt, const Args&... args) {
    if (Recorded(INFO)) Write(INFO, CompositeFormat(fmt, {FormatArg(args)...}), std::nullopt);
  }

  // warn -------------------------------------------------------------------------------------------------
  template <typename T>
  static void warn(const T& log) {
    Leveled(WARNING, log);
  }
  template <typename T>
  static void warn(const T& log, std::string_view track) {
    Leveled(WARNING, log, track);
  }
  template <typename T>
  static void warn(const T& log, const std::exception& e) {
    Leveled(WARNING, log, e);
  }
  template <typename... Args>
  requires(!log_detail::FirstIsException<Args...>::value) static void warnFormat(std::string_view fmt,
                                                                                 const Args&... args) {
    Formatted(WARNING, fmt, std::nullopt, args...);
  }
  template <typename... Args>
  static void warnFormat(std::string_view fmt, const std::exception& e, const Args&... args) {
    Formatted(WARNING, fmt, std::string(e.what()), args...);
  }
  template <typename... Args>
  static void warnFormatWithTrack(std::string_view fmt, std::string_view track, const Args&... args) {
    Formatted(WARNING, fmt, std::string(track), args...);
  }

  // error ------------------------------------------------------------------------------------------------
  template <typename T>
  static void error(const T& log) {
    Leveled(ERROR, log);
  }
  template <typename T>
  static void error(const T& log, std::string_view track) {
    Leveled(ERROR, log, track);
  }
  template <typename T>
  static void error(const T& log, const std::exception& e) {
    Leveled(ERROR, log, e);
  }
  template <typename... Args>
  requires(!log_detail::FirstIsException<Args...>::value) static void errorFormat(std::string_view fmt,
                                                                                  const Args&... args) {
    Formatted(ERROR, fmt, std::nullopt, args...);
  }
  template <typename... Args>
  static void errorFormat(std::string_view fmt, const std::exception& e, const Args&... args) {
    Formatted(ERROR, fmt, std::string(e.what()), args...);
  }
  template <typename... Args>
  static void errorFormatWithTrack(std::string_view fmt, std::string_view track, const Args&... args) {
    Formatted(ERROR, fmt, std::string(track), args...);
  }

  // fatal (always recorded) ------------------------------------------------------------------------------
  template <typename T>
  static void fatal(const T& log) {
    Leveled(FATAL, log);
  }
  template <typename T>
  static void fatal(const T& log, std::string_view track) {
    Leveled(FATAL, log, track);
  }
  template <typename T>
  static void fatal(const T& log, const std::exception& e) {
    Leveled(FATAL, log, e);
  }
  template <typename... Args>
  requires(!log_detail::FirstIsException<Args...>::value) static void fatalFormat(std::string_view fmt,
                                                                                  const Args&... args) {
    Formatted(FATAL, fmt, std::nullopt, args...);
  }
  template <typename... Args>
  static void fatalFormat(std::string_view fmt, const std::exception& e, const Args&... args) {
    Formatted(FATAL, fmt, std::string(e.what()), args...);
  }
  template <typename... Args>
  static void fatalFormatWithTrack(std::string_view fmt, std::string_view track, const Args&... args) {
    Formatted(FATAL, fmt, std::string(track), args...);
  }

  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

 private:
  Log();
  ~Log();

  void OnEngineMessage(const engine::ConsoleMessage& message);
  // Queues the interceptor call for the main thread when there is an interceptor and a task manager.
  void Intercept(const LogData& record);
  void CallInterceptor(const std::string& text);

  // Whether a record of this level is kept under the current LogLevel (creates the logger).
  static bool Recorded(int level);
  // Appender, then console by level, then the error interceptor.
  static void Write(int level, std::string log, std::optional<std::string> track);

  template <typename T>
  static void Leveled(int level, const T& log) {
    if (Recorded(level)) Write(level, ToLogText(log), std::nullopt);
  }
  template <typename T>
  static void Leveled(int level, const T& log, std::string_view track) {
    if (Recorded(level)) Write(level, ToLogText(log), std::string(track));
  }
  template <typename T>
  static void Leveled(int level, const T& log, const std::exception& e) {
    if (Recorded(level)) Write(level, ToLogText(log), std::string(e.what()));
  }
  template <typename... Args>
  static void Formatted(int level, std::string_view fmt, std::optional<std::string> track,
                        const Args&... args) {
    if (Recorded(level)) Write(level, CompositeFormat(fmt, {FormatArg(args)...}), std::move(track));
  }

  std::atomic<int> logLevel_{INFO};
  std::atomic<bool> logConsole_{false};
  std::atomic<ILogAppender*> appender_{nullptr};
  std::unique_ptr<bridge::LuaFunction> errorLogCallFunc_;
  std::atomic<bool> hasInterceptor_{false};
};

}  // namespace CorvaneFramework
