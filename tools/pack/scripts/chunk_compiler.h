// Turns one Lua source file into the bytes a script file holds before encryption.
#pragma once

#include <string>
#include <string_view>

struct lua_State;

namespace corvane::pack {

enum class ChunkForm {
  kBytecode,          // LuaJIT bytecode with line information
  kStrippedBytecode,  // LuaJIT bytecode without debug information
  kSource,            // the source text itself, checked to compile
};

struct CompiledChunk {
  bool ok = false;
  std::string bytes;  // the chunk when ok
  std::string error;  // the compiler's message ("ui/login.lua:12: ...") otherwise
};

// One compiler state reused for every file of a pack.
class ChunkCompiler {
 public:
  ChunkCompiler();
  ~ChunkCompiler();
  ChunkCompiler(const ChunkCompiler&) = delete;
  ChunkCompiler& operator=(const ChunkCompiler&) = delete;

  // Compiles `source` as the chunk "@" + logicalName, the name the runtime gives it, so messages and
  // tracebacks name the script the same way at pack time and at run time. Bytecode comes out in its
  // canonical form: equal sources always give equal bytes.
  CompiledChunk Compile(std::string_view source, std::string_view logicalName, ChunkForm form);

 private:
  std::string Dump(bool strip);

  lua_State* L_;
};

}  // namespace corvane::pack
