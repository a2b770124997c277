/*
 * Checks Lua source by loading it into a LuaJIT state kept for the compiler's lifetime, and hands
 * back either the text or its bytecode. Compile leaves the loaded function on the stack, where
 * Dump expects it, and then puts the bytecode into canonical form. A syntax error comes back in
 * the result, while a failed dump throws.
 */
#include "tools/pack/scripts/chunk_compiler.h"

#include <lua.hpp>
#include <new>
#include <stdexcept>

#include "tools/pack/scripts/bytecode_canonical.h"

namespace corvane::pack {
namespace {

int AppendToString(lua_State*, const void* p, size_t size, void* out) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
  return 0;
}

}  // namespace

ChunkCompiler::ChunkCompiler() : L_(luaL_newstate()) {
  if (L_ == nullptr) throw std::bad_alloc();
  luaL_openlibs(L_);
}

ChunkCompiler::~ChunkCompiler() {
  lua_close(L_);
}

CompiledChunk ChunkCompiler::Compile(std::string_view source, std::string_view logicalName, ChunkForm form) {
  CompiledChunk result;
  const std::string chunkName = "@" + std::string(logicalName);
  if (luaL_loadbuffer(L_, source.data(), source.size(), chunkName.c_str()) != 0) {
    const char* message = lua_tostring(L_, -1);
    result.error = message != nullptr ? message : "unknown compile error";
    // Clearing the stack lets go of the message, so it is copied into the result first.
    lua_settop(L_, 0);
    return result;
  }
  if (form == ChunkForm::kSource) {
    // The text is stored unchanged, but only after the load above has shown that it parses.
    result.bytes.assign(source);
  } else {
    result.bytes = Dump(form == ChunkForm::kStrippedBytecode);
    CanonicalizeBytecode(result.bytes);
  }
  lua_settop(L_, 0);
  result.ok = true;
  return result;
}

// Dumps the function on top of the stack. The C dump call always keeps debug information; only
// string.dump takes the strip flag.
std::string ChunkCompiler::Dump(bool strip) {
  std::string out;
  if (!strip) {
    if (lua_dump(L_, AppendToString, &out) != 0) throw std::runtime_error("bytecode dump failed");
    return out;
  }
  lua_getglobal(L_, "string");
  lua_getfield(L_, -1, "dump");
  // The stack now holds the function, the string table and dump, so -3 is the function.
  lua_pushvalue(L_, -3);
  lua_pushboolean(L_, 1);
  if (lua_pcall(L_, 2, 1, 0) != 0) {
    std::string message = lua_tostring(L_, -1) != nullptr ? lua_tostring(L_, -1) : "unknown error";
    throw std::runtime_error("bytecode dump failed: " + message);
  }
  size_t size = 0;
  const char* bytes = lua_tolstring(L_, -1, &size);
  out.assign(bytes, size);
  return out;
}

}  // namespace corvane::pack
