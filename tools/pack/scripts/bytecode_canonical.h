// Canonical form of a LuaJIT bytecode dump.
#pragma once

#include <string>

namespace corvane::pack {

// LuaJIT writes the hash part of a constant table (the template of a table constructor such as
// {name = "x", id = 1}) in the order of its hash nodes, and string hashes are seeded per state, so the
// same source dumps to different bytes from run to run. The loader rebuilds every table from its
// entries, so their order carries no meaning: this rewrites each template's hash entries sorted by
// their encoded key, which makes a dump depend on the source alone. Throws std::runtime_error when
// `dump` is not a well-formed dump.
void CanonicalizeBytecode(std::string& dump);

}  // namespace corvane::pack
