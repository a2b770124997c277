#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bridge/lua_function.h"
#include "engine/core/scene_object.h"

namespace CorvaneFramework {

class LuaBehaviour;
class PhysicsBehaviour;
class LuaDragHandler;
class LuaPointerHandler;

// Static operations for scripts. These attach the Lua-driven components to scene objects and find them
// again by display name; refused requests log a warning and return null.
//
// A null scene object is misuse and throws std::invalid_argument. Components whose destruction is
// pending (they die at the end of the frame) are neither found nor reused.
class LuaHelper {
 public:
  LuaHelper() = delete;

  // Replaces the behaviour named scriptName: the old ones are destroyed (at the end of the frame), a new
  // one gets the functions, "OnAwake" and its per-frame registrations.
  static LuaBehaviour* AddLuaBehaviour(engine::SceneObject* go, const std::string& scriptName,
                                       const std::vector<std::string>& funcNameArr,
                                       const std::vector<bridge::LuaFunction>& funcArr);
  static LuaBehaviour* GetLuaBehaviour(engine::SceneObject* go, const std::optional<std::string>& scriptName);

  // At most one per object.
  static PhysicsBehaviour* AddPhysicsBehaviour(engine::SceneObject* go,
                                               const std::vector<std::string>& funcNameArr,
                                               const std::vector<bridge::LuaFunction>& funcArr);

  // The object's one drag handler with functions by key.
  static LuaDragHandler* AddLuaDragHandlers(engine::SceneObject* go,
                                            const std::vector<std::string>& funcNameArr,
                                            const std::vector<bridge::LuaFunction>& funcArr);
  // A named drag handler holding one function.
  static LuaDragHandler* AddLuaDragHandler(engine::SceneObject* go, const std::string& scriptName,
                                           const bridge::LuaFunction& func);
  static LuaDragHandler* GetLuaDragHandler(engine::SceneObject* go,
                                           const std::optional<std::string>& scriptName);

  static LuaPointerHandler* AddLuaPointerHandler(engine::SceneObject* go, const std::string& scriptName,
                                                 const bridge::LuaFunction& func);
  static LuaPointerHandler* GetLuaPointerHandler(engine::SceneObject* go,
                                                 const std::optional<std::string>& scriptName);
};

}  // namespace CorvaneFramework
