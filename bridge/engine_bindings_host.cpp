// Engine.Host: what a test or a scripted run needs to play the host activity's part from Lua.
#include <lua.hpp>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/integer_range.h"
#include "engine/core/engine.h"
#include "engine/host/host.h"
#include "engine/host/host_stand_in.h"

namespace bridge::detail {

namespace {

// Looks the host up on each call and caches nothing, so each entry acts on the host of the engine
// that is current at that moment.
engine::host::Host& CurrentHost() {
  return engine::host::GetHost(engine::Engine::Current());
}

engine::host::HostStandIn& StandIn() {
  engine::host::HostStandIn* standIn = CurrentHost().StandIn();
  if (!standIn) throw std::runtime_error("Engine.Host failed: the installed host is not the stand-in");
  return *standIn;
}

// Pushes exactly one Lua value whichever alternative is held, nil included. Calls depends on this,
// because it stores the top of the stack right afterwards.
void PushHostValue(lua_State* L, const engine::host::HostValue& value) {
  std::visit(
      [L](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) {
          lua_pushnil(L);
        } else if constexpr (std::is_same_v<V, bool>) {
          lua_pushboolean(L, v);
        } else if constexpr (std::is_same_v<V, std::int64_t>) {
          // Integers travel as lua_Number. Where that is a double, whole numbers are exact up to
          // 2^53, and 9007199254740993 arrives as 9007199254740992.
          lua_pushnumber(L, static_cast<lua_Number>(v));
        } else if constexpr (std::is_same_v<V, double>) {
          lua_pushnumber(L, v);
        } else if constexpr (std::is_same_v<V, std::string>) {
          // Pushing with an explicit length keeps zero bytes inside the text.
          lua_pushlstring(L, v.data(), v.size());
        } else {
          // The remaining alternative is a run of bytes, which becomes a Lua string too, so a
          // script cannot tell it from text by type.
          lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
        }
      },
      value);
}

// Engine.Host.SetAnswer(method, value): strings, numbers and booleans as themselves, nil for a null answer.
int SetAnswer(lua_State* L) {
  // Problems are noted in these two variables and raised at the end. A Lua error may leave by
  // longjmp, which skips C++ destructors, so the inner block must close and destroy its objects
  // first.
  const char* failure = nullptr;
  std::string message;
  {
    size_t length = 0;
    const char* method = lua_tolstring(L, 1, &length);
    // The type is tested after lua_tolstring, which converts a number on the stack into a string
    // in place. A method given as 5 therefore passes as "5", while a table or nil is refused.
    if (lua_type(L, 1) != LUA_TSTRING) {
      failure = "Engine.Host.SetAnswer: argument 1 expected string";
    } else {
      engine::host::HostValue value;
      switch (lua_type(L, 2)) {
        // Both cases leave the value default-constructed, so leaving out the second argument does
        // the same as passing nil.
        case LUA_TNIL:
        case LUA_TNONE:
          break;
        case LUA_TBOOLEAN:
          value = lua_toboolean(L, 2) != 0;
          break;
        case LUA_TNUMBER: {
          const double n = lua_tonumber(L, 2);
          // Range first: converting a number out of range (or NaN) is undefined behaviour.
          if (InIntegerRange<std::int64_t>(n) && n == static_cast<double>(static_cast<std::int64_t>(n))) {
            // Whole numbers in range are stored as integers, so 3 and 3.0 both become the integer
            // 3, while 2.5 and infinity stay doubles.
            value = static_cast<std::int64_t>(n);
          } else {
            value = n;
          }
          break;
        }
        case LUA_TSTRING: {
          size_t n = 0;
          const char* text = lua_tolstring(L, 2, &n);
          // Copies the text with its length, since the pointer belongs to Lua and the answer has
          // to outlast this call.
          value = std::string(text, n);
          break;
        }
        default:
          failure = "Engine.Host.SetAnswer: argument 2 expected string, number, boolean or nil";
      }
      if (!failure) {
        // A C++ exception must not travel through Lua's C frames, so its text is kept here and
        // raised as a Lua error below.
        try {
          StandIn().SetAnswer(std::string(method, length), std::move(value));
        } catch (const std::exception& e) {
          message = e.what();
        }
      }
    }
  }
  // The failure text is a string literal and needs no cleanup. luaL_error does not return.
  if (failure) return luaL_error(L, "%s", failure);
  if (!message.empty()) {
    lua_pushlstring(L, message.data(), message.size());
    // Lua already has its own copy of the text, so the buffer is given up before lua_error, which
    // may skip this string's destructor.
    message.clear();
    message.shrink_to_fit();
    return lua_error(L);
  }
  return 0;
}

// Engine.Host.Calls(): every call made so far, in order, as {method = name, args = {...}}.
int Calls(lua_State* L) {
  std::vector<engine::host::HostCall> calls;
  bool failed = false;
  try {
    // The log is taken into a local vector first, so the table is built from a snapshot.
    calls = StandIn().Calls();
  } catch (const std::exception&) {
    failed = true;
  }
  // Raised outside the catch block, so the jump does not leave an exception half handled, and
  // after the vector has given up its storage.
  if (failed) {
    calls.clear();
    calls.shrink_to_fit();
    return luaL_error(L, "Engine.Host failed: the installed host is not the stand-in");
  }
  lua_createtable(L, static_cast<int>(calls.size()), 0);
  // Lua sequences start at 1, and so does the argument index below.
  int i = 1;
  for (const auto& call : calls) {
    lua_createtable(L, 0, 2);
    lua_pushlstring(L, call.method.data(), call.method.size());
    lua_setfield(L, -2, "method");
    lua_createtable(L, static_cast<int>(call.args.size()), 0);
    int j = 1;
    for (const auto& arg : call.args) {
      // The new value is on top and the args table just beneath it, which is why the store uses
      // -2. The index advances for nil as well: arguments "a", nil, 3 leave args[2] empty and put
      // 3 at args[3], so the # operator may not give the true count.
      PushHostValue(L, arg);
      lua_rawseti(L, -2, j++);
    }
    lua_setfield(L, -2, "args");
    lua_rawseti(L, -2, i++);
  }
  return 1;
}

}  // namespace

void RegisterEngineHostBindings(Binder& binder) {
  binder.StaticClass("Engine.Host")
      .Function("PostMessage",
                [](std::string object, std::string method, std::string text) {
                  CurrentHost().PostMessage(std::move(object), std::move(method), std::move(text));
                })
      .Function("SetReachability",
                [](const std::string& name) {
                  auto value = engine::host::ParseReachability(name);
                  // An unknown name gives an empty result and is refused before the host is
                  // touched, so the previous reachability stays in place.
                  if (!value) {
                    throw std::invalid_argument("SetReachability failed for '" + name +
                                                "': expected \"none\", \"carrier\" or \"local\"");
                  }
                  CurrentHost().SetReachability(*value);
                })
      .StaticProperty("reachability", []() {
        return std::string(engine::host::ReachabilityName(CurrentHost().GetReachability()));
      });
  // The two entries whose values are any Lua value or a nested table are written against the C API.
  lua_State* L = binder.L();
  // The StaticClass call above has to come first, because these lookups expect Engine.Host to
  // exist. With the key and the function pushed, the Host table sits at -3; lua_rawset removes
  // both and writes without calling metamethods. The final pop takes off Host and Engine, leaving
  // the stack as it was.
  lua_getglobal(L, "Engine");
  lua_getfield(L, -1, "Host");
  lua_pushstring(L, "SetAnswer");
  lua_pushcfunction(L, &SetAnswer);
  lua_rawset(L, -3);
  lua_pushstring(L, "Calls");
  lua_pushcfunction(L, &Calls);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

}  // namespace bridge::detail
