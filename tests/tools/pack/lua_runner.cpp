/*
 * Runs a chunk and then a probe on its result in one new Lua state per call, with debug.traceback
 * as the error handler.
 */
#include "tests/tools/pack/lua_runner.h"

#include <lua.hpp>

namespace corvane::pack::testing {

ChunkRun RunProbe(const std::string& bytes, const std::string& chunkName, const std::string& probe) {
  ChunkRun run;
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_getglobal(L, "debug");
  lua_getfield(L, -1, "traceback");
  const int handler = lua_gettop(L);
  // The || chain stops at the first failure, which leaves its message on top of the stack.
  if (luaL_loadbuffer(L, bytes.data(), bytes.size(), chunkName.c_str()) != 0 ||
      lua_pcall(L, 0, 1, handler) != 0 || luaL_loadbuffer(L, probe.data(), probe.size(), "=probe") != 0) {
    run.error = lua_tostring(L, -1);
  } else {
    lua_insert(L, -2);  // probe(module)
    if (lua_pcall(L, 1, 1, handler) != 0) {
      run.error = lua_tostring(L, -1);
    } else {
      // Null for results such as nil or a table.
      const char* text = lua_tostring(L, -1);
      run.result = text != nullptr ? text : "";
    }
  }
  lua_close(L);
  return run;
}

}  // namespace corvane::pack::testing
