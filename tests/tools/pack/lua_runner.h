// Loads packed chunks back into a plain LuaJIT state, as the runtime would.
#pragma once

#include <string>

namespace corvane::pack::testing {

struct ChunkRun {
  std::string error;   // load or run error, empty on success
  std::string result;  // what the chunk's probe returned (see RunProbe)
};

// Loads `bytes` under `chunkName`, runs it to get its module table, then runs `probe` (Lua source taking
// the module as `...`) and returns its string result, or the error text with a traceback.
ChunkRun RunProbe(const std::string& bytes, const std::string& chunkName, const std::string& probe);

}  // namespace corvane::pack::testing
