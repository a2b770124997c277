#pragma once

// An engine and a Lua state with the engine types bound, per test.

#include <gtest/gtest.h>

#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/lua_extensions.h"
#include "bridge/lua_state.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "tests/engine/core/test_support.h"

namespace bridge_test {

class Health : public engine::Component {
 public:
  int hp = 10;
  void Hit(int damage) { hp -= damage; }
};

// Not default-constructible: scripts can find it but not add it.
class Tagged : public engine::Component {
 public:
  explicit Tagged(std::string label) : label(std::move(label)) {}
  std::string label;
};

// The engine fixture of the engine tests with a Lua state on top; the state goes before the engine.
class EngineLuaTest : public engine::testing::EngineTest {
 protected:
  EngineLuaTest() {
    state_ = std::make_unique<bridge::LuaState>();
    state_->OpenLibrary("lua_extensions", &luaopen_lua_extensions);
    bridge::Binder binder(*state_);
    bridge::RegisterEngineBindings(binder);
    binder.Class<Health, engine::Component>("Test.Health")
        .Field("hp", &Health::hp)
        .Method("Hit", &Health::Hit);
    binder.Class<Tagged, engine::Component>("Test.Tagged").ReadOnlyField("label", &Tagged::label);
  }
  // First result as text; "error: <message>" for a Lua error.
  std::string Run(const std::string& code) {
    try {
      auto r = state_->DoString(code, "@case.lua");
      EXPECT_EQ(lua_gettop(state_->L()), 0);
      if (r.empty()) return "";
      switch (r[0].GetKind()) {
        case bridge::LuaValue::Kind::Nil:
          return "nil";
        case bridge::LuaValue::Kind::Boolean:
          return r[0].Truthy() ? "true" : "false";
        case bridge::LuaValue::Kind::Number: {
          char buffer[64];
          std::snprintf(buffer, sizeof buffer, "%g", r[0].Number());
          return buffer;
        }
        default:
          return r[0].String();
      }
    } catch (const bridge::LuaError& e) {
      return "error: " + e.Message();
    }
  }

  std::unique_ptr<bridge::LuaState> state_;
};

}  // namespace bridge_test
