// Engine.UI: pointer event data and the event system's script entries (deliver an event by handler
// name, play a click or a drag on an object).
#include <lua.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "bridge/lua_table.h"
#include "engine/core/scene_object.h"
#include "engine/ui/event_system.h"
#include "engine/ui/pointer_event_data.h"

namespace bridge::detail {

namespace {
using engine::EventSystem;
using engine::PointerEventData;
using engine::SceneObject;
using engine::Vector2;

// A field of the table on top of the stack as a vector: an Engine.Vector2, {x=, y=} or {x, y}.
std::optional<Vector2> VectorField(lua_State* L, const char* key) {
  // The value is pushed above the table, which then sits at -2. Every way out, the throwing ones
  // included, pops it again, so the caller finds its table back on top.
  lua_getfield(L, -1, key);
  std::optional<Vector2> out;
  if (lua_isnil(L, -1)) {
    // absent: the default stays
  } else if (Stack<Vector2>::Score(L, -1)) {
    out = Stack<Vector2>::Get(L, -1);
  } else if (lua_istable(L, -1)) {
    // Each push moves the table one place down, hence -1, -2, -3 and -4. Afterwards x is at -4, y
    // at -3, the first list item at -2 and the second at -1.
    lua_getfield(L, -1, "x");
    lua_getfield(L, -2, "y");
    lua_rawgeti(L, -3, 1);
    lua_rawgeti(L, -4, 2);
    // Both halves must be present for a form to count, so {x=1} alone is refused. lua_isnumber
    // also accepts strings that read as numbers: {x="3", y=4} gives (3, 4).
    const bool named = lua_isnumber(L, -4) && lua_isnumber(L, -3);
    const bool listed = lua_isnumber(L, -2) && lua_isnumber(L, -1);
    if (named)
      out = Vector2(static_cast<float>(lua_tonumber(L, -4)), static_cast<float>(lua_tonumber(L, -3)));
    // The named form wins when a table has both: {x=1, y=2, 5, 6} gives (1, 2).
    if (!named && listed)
      out = Vector2(static_cast<float>(lua_tonumber(L, -2)), static_cast<float>(lua_tonumber(L, -1)));
    // Removes the four parts but leaves the field's own value, which the error path and the normal
    // path each pop for themselves.
    lua_pop(L, 4);
    if (!out) {
      lua_pop(L, 1);
      throw std::invalid_argument(std::string("Execute failed for '") + key + "': expected a Vector2");
    }
  } else {
    lua_pop(L, 1);
    throw std::invalid_argument(std::string("Execute failed for '") + key + "': expected a Vector2");
  }
  lua_pop(L, 1);
  return out;
}

// A field that is absent or not a number gives nothing, and the caller's default stays. The type
// test is strict, unlike the one for vectors: the string "2" is not taken as a number.
std::optional<double> NumberField(lua_State* L, const char* key) {
  lua_getfield(L, -1, key);
  std::optional<double> out;
  if (lua_type(L, -1) == LUA_TNUMBER) out = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return out;
}

// Starts from default event data and overwrites just the fields the table provides; keys that are
// not read here have no effect. The table is on the stack during the reads and is gone again
// however the function ends.
PointerEventData FromTable(lua_State* L, const LuaTable& table) {
  PointerEventData data;
  table.Push(L);
  try {
    if (auto v = VectorField(L, "position")) data.position = *v;
    if (auto v = VectorField(L, "delta")) data.delta = *v;
    // Must stand between the two reads: the press position defaults to the position just read, and
    // an explicit one then replaces it. {position={4, 5}} alone gives (4, 5) for both.
    data.pressPosition = data.position;
    if (auto v = VectorField(L, "pressPosition")) data.pressPosition = *v;
    // The table is the third argument of Execute.
    if (auto n = NumberField(L, "button"))
      data.button = static_cast<engine::PointerButton>(IntegerArg<int>(*n, 3));
    if (auto n = NumberField(L, "pointerId")) data.pointerId = IntegerArg<int>(*n, 3);
    if (auto n = NumberField(L, "clickCount")) data.clickCount = IntegerArg<int>(*n, 3);
  } catch (...) {
    // The field readers have already removed their own values when they throw, so one pop for the
    // table restores the stack.
    lua_pop(L, 1);
    throw;
  }
  lua_pop(L, 1);
  return data;
}

// The Execute form for a plain Lua table. Handlers work on a native copy, and of their changes
// only the used flag is written back. If a field is malformed, FromTable throws before any handler
// runs and the table stays unchanged.
int ExecuteTable(lua_State* L, SceneObject& target, std::string_view name, const LuaTable& table) {
  PointerEventData data = FromTable(L, table);
  const int delivered = EventSystem::Execute(target, name, data);
  // Handlers may have taken the event; the caller's table says so afterwards.
  table.Set("used", data.used);
  return delivered;
}
}  // namespace

// Scripts may describe an event in three ways: not at all, as a PointerEventData value, or as a
// plain table. All three end in EventSystem::Execute and return its result.
void RegisterEngineUiBindings(Binder& binder) {
  binder.Class<PointerEventData>("Engine.UI.PointerEventData")
      .Constructor<>()
      .Field("position", &PointerEventData::position)
      .Field("delta", &PointerEventData::delta)
      .Field("pressPosition", &PointerEventData::pressPosition)
      .Field("button", &PointerEventData::button)
      .Field("pointerId", &PointerEventData::pointerId)
      .Field("clickCount", &PointerEventData::clickCount)
      .Field("clickTime", &PointerEventData::clickTime)
      .Field("dragging", &PointerEventData::dragging)
      .Field("eligibleForClick", &PointerEventData::eligibleForClick)
      .Field("used", &PointerEventData::used)
      .Field("pointerPress", &PointerEventData::pointerPress)
      .Field("pointerDrag", &PointerEventData::pointerDrag)
      .Field("pointerEnter", &PointerEventData::pointerEnter)
      .Method("Use", &PointerEventData::Use);

  // The numbers are taken from the engine's enum, so they follow it if its values change.
  binder.StaticClass("Engine.UI.PointerButton")
      .Constant("Left", static_cast<int>(engine::PointerButton::kLeft))
      .Constant("Right", static_cast<int>(engine::PointerButton::kRight))
      .Constant("Middle", static_cast<int>(engine::PointerButton::kMiddle));

  binder.StaticClass("Engine.UI.EventSystem")
      .Function("Execute",
                [](SceneObject& target, std::string_view name) {
                  // Handlers get default data that is dropped afterwards, so the script sees the
                  // returned result but not whether the event was used.
                  PointerEventData data;
                  return EventSystem::Execute(target, name, data);
                })
      // By pointer, so nil is accepted too; the handlers' changes (Use) reach the caller's value.
      .Function("Execute",
                [](SceneObject& target, std::string_view name, PointerEventData* data) {
                  PointerEventData fresh;
                  // Both arms name existing objects, so the choice makes no copy; that is how a
                  // handler's change ends up in the script's own value.
                  return EventSystem::Execute(target, name, data ? *data : fresh);
                })
      .Function("Execute", &ExecuteTable)
      .Function(
          "HasHandler",
          [](SceneObject& target, std::string_view name) {
            // An unknown name throws instead of returning false, so false can only mean that a
            // known event has no handler on the target.
            auto event = engine::PointerEventFromName(name);
            if (!event)
              throw std::invalid_argument("HasHandler failed for '" + std::string(name) + "': unknown event");
            return EventSystem::HasHandler(target, *event);
          })
      .Function("Click",
                [](SceneObject& target, std::optional<Vector2> at, std::optional<int> button) {
                  // Without a position the click lands at a default Vector2, and without a button
                  // the number 0 is used.
                  EventSystem::Click(target, at.value_or(Vector2{}),
                                     static_cast<engine::PointerButton>(button.value_or(0)));
                })
      .Function("Drag", [](SceneObject& target, Vector2 from, Vector2 to, std::optional<int> steps) {
        // A drag without a step count is made with one step.
        EventSystem::Drag(target, from, to, steps.value_or(1));
      });
}

}  // namespace bridge::detail
