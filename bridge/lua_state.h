#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/lua_arg.h"
#include "bridge/lua_function.h"
#include "bridge/lua_reference.h"
#include "bridge/lua_table.h"
#include "bridge/lua_value.h"

namespace bridge {

class ScriptLoader;

// A LuaJIT state with the standard libraries open and module search replaced by the script loader:
// `require "a.b"` asks the loader for "a/b", and every chunk is named "@" + its logical file name
// ("@Main.lua", "@a/b.lua") so errors and tracebacks name the script. Closing the state (or destroying
// it) clears the alive token every reference shares.
class LuaState {
 public:
  LuaState();
  ~LuaState();
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  // The raw state for binding code; null once closed.
  lua_State* L() const;
  bool IsAlive() const;
  void Close();

  // The loader chunks come from; the installed one when none was set.
  void SetLoader(ScriptLoader* loader);
  ScriptLoader* Loader() const;

  // Runs a library's open function (for example luaopen_lua_extensions) as `require` would.
  void OpenLibrary(const char* name, int (*open)(lua_State*));

  // Reads the file through the loader, loads it as "@" + fileName and runs it. Throws LuaError when it
  // is not found, does not load or raises an error.
  void DoFile(const std::string& fileName);
  // `require(moduleName)`; the module's value.
  LuaValue Require(const std::string& moduleName);
  // Runs source text (tests, consoles); its results.
  std::vector<LuaValue> DoString(std::string_view code, const std::string& chunkName = "=string");

  // Releases the references whose last owner went away on another thread since the last call; the
  // looper calls it every frame.
  void ReleaseQueued();

  // Globals by name, dotted paths allowed ("CorvaneFramework.Log"); unset/nil when missing.
  LuaValue GetGlobal(std::string_view path) const;
  LuaFunction GetFunction(std::string_view path) const;
  LuaTable GetTable(std::string_view path) const;
  void SetGlobal(std::string_view name, const LuaArg& value);

  // The chunk name for a logical file name: "@" + name, ".lua" appended unless present.
  static std::string ChunkName(std::string_view fileName);
  // The LuaState that owns a raw state (null for a foreign one).
  static LuaState* From(lua_State* L);

  // Bridge internals: the alive token references share.
  const std::shared_ptr<detail::StateCore>& Core() const { return core_; }

 private:
  std::shared_ptr<detail::StateCore> core_;
  ScriptLoader* loader_ = nullptr;
};

}  // namespace bridge
