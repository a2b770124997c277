#include "framework/log/log_bindings.h"

#include <array>
#include <cstddef>
#include <lua.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bridge/binder.h"
#include "bridge/lua_function.h"
#include "framework/log/composite_format.h"
#include "framework/log/log.h"

namespace CorvaneFramework {
namespace {

// Any script value handed to the logger: numbers keep their value (so "{0:F2}" applies), everything else
// is reduced to its text form as Lua's tostring gives it, booleans as the logger writes them.
struct ScriptValue {
  bool isNumber = false;
  bool isNil = true;
  double number = 0;
  std::string text;

  std::string Text() const { return isNumber ? ToLogText(number) : text; }
  FormatArg Arg() const { return isNumber ? FormatArg(number) : FormatArg(text); }
};

}  // namespace
}  // namespace CorvaneFramework

namespace bridge::detail {

template <>
struct Stack<CorvaneFramework::ScriptValue> {
  static std::string Name() { return "any value"; }
  static int Score(lua_State*, int) { return 1; }
  static CorvaneFramework::ScriptValue Get(lua_State* L, int i) {
    CorvaneFramework::ScriptValue value;
    const int type = lua_type(L, i);
    value.isNil = type == LUA_TNIL || type == LUA_TNONE;
    if (value.isNil) return value;
    if (type == LUA_TNUMBER) {
      value.isNumber = true;
      value.number = lua_tonumber(L, i);
    } else if (type == LUA_TBOOLEAN) {
      value.text = CorvaneFramework::ToLogText(lua_toboolean(L, i) != 0);
    } else if (type == LUA_TSTRING) {
      size_t length = 0;
      const char* text = lua_tolstring(L, i, &length);
      value.text.assign(text, length);
    } else {
      // tostring honours __tostring; a failing one leaves the type's name rather than an error.
      const int index = i < 0 ? lua_gettop(L) + i + 1 : i;
      lua_getglobal(L, "tostring");
      lua_pushvalue(L, index);
      if (lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1)) {
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        value.text.assign(text, length);
      } else {
        value.text = lua_typename(L, type);
      }
      lua_pop(L, 1);
    }
    return value;
  }
};

}  // namespace bridge::detail

namespace CorvaneFramework {
namespace {

using Value = ScriptValue;

// The most format arguments a script may pass after the format (and the track).
constexpr std::size_t kMaxArgs = 12;

template <std::size_t I>
using Slot = std::conditional_t<(I < kMaxArgs), const Value&, void>;

// Calls emit with the first `count` arguments as FormatArgs.
template <class Emit, std::size_t... K>
void WithFirst(std::size_t count, const std::vector<FormatArg>& args, Emit&& emit,
               std::index_sequence<K...>) {
  auto call = [&]<std::size_t... J>(std::index_sequence<J...>) {
    emit(args[J]...);
  };
  (void)((count == K ? (call(std::make_index_sequence<K>{}), true) : false) || ...);
}

// Arguments a static function received: every Lua value on the stack, the fixed ones included.
std::size_t Received(lua_State* L, std::size_t fixed) {
  const int top = lua_gettop(L);
  return top > static_cast<int>(fixed) ? static_cast<std::size_t>(top) - fixed : 0;
}

// fmt, then up to kMaxArgs values; `level` gets the format and the FormatArgs.
template <class Level, std::size_t... I>
auto FormatForm(Level level, std::index_sequence<I...>) {
  return [level](lua_State* L, const std::string& fmt, Slot<I>... values) {
    const std::size_t count = std::min(Received(L, 1), kMaxArgs);
    const std::vector<FormatArg> args{values.Arg()...};
    WithFirst(
        count, args, [&](const auto&... a) { level(fmt, a...); }, std::make_index_sequence<kMaxArgs + 1>{});
  };
}

template <class Level, std::size_t... I>
auto TrackForm(Level level, std::index_sequence<I...>) {
  return [level](lua_State* L, const std::string& fmt, const std::string& track, Slot<I>... values) {
    const std::size_t count = std::min(Received(L, 2), kMaxArgs);
    const std::vector<FormatArg> args{values.Arg()...};
    WithFirst(
        count, args, [&](const auto&... a) { level(fmt, track, a...); },
        std::make_index_sequence<kMaxArgs + 1>{});
  };
}

constexpr auto kSlots = std::make_index_sequence<kMaxArgs>{};

void RegisterWriting(bridge::ClassBuilder<Log>& log) {
  log.Function("debug", [](const Value& v) { Log::debug(v.isNil ? std::string("nil") : v.Text()); })
      .Function("info", [](const Value& v) { Log::info(v.isNil ? std::string("nil") : v.Text()); })
      .Function("debugFormat",
                FormatForm([](const std::string& f, const auto&... a) { Log::debugFormat(f, a...); }, kSlots))
      .Function("infoFormat",
                FormatForm([](const std::string& f, const auto&... a) { Log::infoFormat(f, a...); }, kSlots));

  // warn, error and fatal share their six forms; from a script the exception forms are the track forms.
  auto leveled = [&log](const char* name, const char* format, const char* withTrack, auto one, auto two,
                        auto formatted, auto tracked) {
    log.Function(name, [one](const Value& v) { one(v.isNil ? std::string("nil") : v.Text()); })
        .Function(name,
                  [two](const Value& v, const std::string& track) {
                    two(v.isNil ? std::string("nil") : v.Text(), track);
                  })
        .Function(format, FormatForm(formatted, kSlots))
        .Function(withTrack, TrackForm(tracked, kSlots));
  };
  leveled(
      "warn", "warnFormat", "warnFormatWithTrack", [](const std::string& t) { Log::warn(t); },
      [](const std::string& t, const std::string& k) { Log::warn(t, std::string_view(k)); },
      [](const std::string& f, const auto&... a) { Log::warnFormat(f, a...); },
      [](const std::string& f, const std::string& k, const auto&... a) {
        Log::warnFormatWithTrack(f, k, a...);
      });
  leveled(
      "error", "errorFormat", "errorFormatWithTrack", [](const std::string& t) { Log::error(t); },
      [](const std::string& t, const std::string& k) { Log::error(t, std::string_view(k)); },
      [](const std::string& f, const auto&... a) { Log::errorFormat(f, a...); },
      [](const std::string& f, const std::string& k, const auto&... a) {
        Log::errorFormatWithTrack(f, k, a...);
      });
  leveled(
      "fatal", "fatalFormat", "fatalFormatWithTrack", [](const std::string& t) { Log::fatal(t); },
      [](const std::string& t, const std::string& k) { Log::fatal(t, std::string_view(k)); },
      [](const std::string& f, const auto&... a) { Log::fatalFormat(f, a...); },
      [](const std::string& f, const std::string& k, const auto&... a) {
        Log::fatalFormatWithTrack(f, k, a...);
      });
}

}  // namespace

void RegisterLogBindings(bridge::Binder& binder) {
  auto log = binder.Class<Log>("CorvaneFramework.Log");
  log.StaticProperty(
         "INIT", []() { return Log::INIT.load(); }, [](bool value) { Log::INIT.store(value); })
      .StaticProperty("Instance", []() -> Log& { return Log::Instance(); })
      .Property("LogLevel", &Log::GetLogLevel, &Log::SetLogLevel)
      .Property("LogConsole", &Log::GetLogConsole, &Log::SetLogConsole)
      // Scripts reach the logger's settings through the class as well as through Instance.
      .StaticProperty(
          "LogLevel", []() { return Log::Instance().GetLogLevel(); },
          [](int level) { Log::Instance().SetLogLevel(level); })
      .StaticProperty(
          "LogConsole", []() { return Log::Instance().GetLogConsole(); },
          [](bool on) { Log::Instance().SetLogConsole(on); })
      .Method("SetErrorLogCallFunc",
              [](Log& self, const bridge::LuaFunction& f) { self.SetErrorLogCallFunc(f); })
      .Function("SetErrorLogCallFunc",
                [](const bridge::LuaFunction& f) { Log::Instance().SetErrorLogCallFunc(f); })
      // A script's "exception" is its error value; its text is what the logger keeps.
      .Function("ExtractAllStackTrace",
                [](const Value& exception, std::optional<std::string>, std::optional<double>) {
                  return exception.isNil ? std::string() : exception.Text();
                });
  RegisterWriting(log);
}

}  // namespace CorvaneFramework
