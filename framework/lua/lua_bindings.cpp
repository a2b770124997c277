/*
 * Publishes the Lua manager and the Util helpers to scripts through the binder.
 * RegisterLuaBindings registers the state and manager classes itself and leaves Util to
 * RegisterUtil. Where a Util function takes loosely typed input, a lambda stands between script
 * and C++: ToValue turns the bridge value into Util's own variant, and Random picks its overload
 * from the numbers it is given.
 */
#include "framework/lua/lua_bindings.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "bridge/binder.h"
#include "bridge/lua_state.h"
#include "bridge/lua_value.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/lua/lua_manager.h"
#include "framework/lua/util.h"

namespace CorvaneFramework {
namespace {

// Maps the Lua kinds that Util's conversions accept onto alternatives of Util::Value, with nil
// becoming std::monostate. Another kind, such as a table, throws, and the operation's name leads
// the message: "Int failed: ...".
Util::Value ToValue(const bridge::LuaValue& value, const char* operation) {
  switch (value.GetKind()) {
    case bridge::LuaValue::Kind::Nil:
      return std::monostate{};
    case bridge::LuaValue::Kind::Boolean:
      return value.Truthy();
    case bridge::LuaValue::Kind::Number:
      return value.Number();
    case bridge::LuaValue::Kind::String:
      return value.String();
    default:
      throw std::invalid_argument(std::string(operation) +
                                  " failed: expected a number, a numeric string, a boolean or nil");
  }
}

// 3.0 passes and 2.5 does not. The isfinite test is needed because trunc leaves infinity
// unchanged, so an infinite bound would otherwise count as whole.
bool Integral(double value) {
  return std::isfinite(value) && std::trunc(value) == value;
}

void RegisterUtil(bridge::Binder& binder) {
  using engine::SceneObject;
  using engine::Transform;
  binder.Class<Util>("CorvaneFramework.Util")
      .Constructor<>()
      .Function("Int", [](const bridge::LuaValue& o) { return Util::Int(ToValue(o, "Int")); })
      .Function("Float", [](const bridge::LuaValue& o) { return Util::Float(ToValue(o, "Float")); })
      .Function("Long", [](const bridge::LuaValue& o) { return Util::Long(ToValue(o, "Long")); })
      // Lua numbers do not say int or float: whole bounds take the integer form (max excluded), any
      // fraction the float form (max included).
      .Function("Random",
                [](double min, double max) -> double {
                  // Random(1, 5) takes the int form and yields 1 to 4, while Random(1, 5.5) takes
                  // the float form. 5.0 counts as whole too, since both bounds arrive as double.
                  if (Integral(min) && Integral(max)) {
                    const int low = bridge::IntegerArg<int>(min, 1);  // checked first: reported first
                    // C++ leaves the order of arguments within one call open, so converting both
                    // bounds inside the call could report the second one first.
                    return Util::Random(low, bridge::IntegerArg<int>(max, 2));
                  }
                  // Narrowing to float drops digits that a Lua double can hold, so the bounds used
                  // are the nearest floats.
                  return Util::Random(static_cast<float>(min), static_cast<float>(max));
                })
      .Function("GetTime", &Util::GetTime)
      .Function("GetTimeStamp", &Util::GetTimeStamp)
      .Function("Child", [](SceneObject* go, const std::string& path) { return Util::Child(go, path); })
      .Function("Child", [](Transform* go, const std::string& path) { return Util::Child(go, path); })
      .Function("Peer", [](SceneObject* go, const std::string& path) { return Util::Peer(go, path); })
      .Function("Peer", [](Transform* go, const std::string& path) { return Util::Peer(go, path); })
      .Function("md5", &Util::md5)
      .Function("md5file", &Util::md5file)
      .Function("ClearChild", &Util::ClearChild)
      .Function("ClearMemory", &Util::ClearMemory)
      .Function("GetRelativePath", &Util::GetRelativePath)
      .Function("GetFileText", &Util::GetFileText)
      .Function("AppContentPath", &Util::AppContentPath)
      .Function("CheckRuntimeFile", &Util::CheckRuntimeFile)
      .Function("CheckEnvironment", &Util::CheckEnvironment)
      .StaticProperty("DataPath", &Util::DataPath)
      .StaticProperty("NetAvailable", &Util::NetAvailable)
      .StaticProperty("IsWifi", &Util::IsWifi);
}

}  // namespace

void RegisterLuaBindings(bridge::Binder& binder) {
  // What GetLuaState hands a script: the host's state, opaque to scripts.
  binder.Class<bridge::LuaState>("Engine.LuaState");
  binder.Class<LuaManager, engine::Component>("CorvaneFramework.LuaManager")
      .Method("GetLuaState", &LuaManager::GetLuaState)
      .Method("InitStart", &LuaManager::InitStart);
  RegisterUtil(binder);
}

}  // namespace CorvaneFramework
