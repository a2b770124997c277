// `corvane-pack scripts`: every *.lua below a folder becomes one encrypted script file.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace corvane::pack {

struct ScriptPackOptions {
  std::filesystem::path source;
  std::filesystem::path output;
  bool sourceText = false;  // store the source instead of bytecode
  bool plain = false;       // do not encrypt
  bool strip = false;       // bytecode without debug information
};

// A script that is not a file below the source folder, packed with it (the bridge's support script).
struct ExtraScript {
  std::string logicalName;  // "corvane/looper.lua"
  std::string source;
};

struct PackedScript {
  std::string logicalName;  // relative path with "/" separators
  std::string fileName;     // hashed name in the output folder
  std::string bytes;        // the file's content
};

// Compiles (and encrypts) every script in memory, sorted by logical name. Every failure found is appended
// to `errors`; the result is only meaningful when no error was added.
std::vector<PackedScript> BuildScripts(const ScriptPackOptions& options,
                                       const std::vector<ExtraScript>& extras,
                                       std::vector<std::string>& errors);

// Writes the scripts into `output` (created when missing), with the folder's digest list (the SHA-256 of
// every stored file, under a hashed name of its own) that the loader checks each script against. Each file goes to a temporary name first and
// is renamed into place only once all were written, so a failed write leaves the old files as they were.
// Files of the folder that are not scripts of this pack are left alone: the output is often the data
// folder that also holds bundles. Returns false and appends to `errors` on failure.
bool WriteScripts(const std::filesystem::path& output, const std::vector<PackedScript>& scripts,
                  std::vector<std::string>& errors);

// The whole command: builds, then writes only when every script compiled. Reports to `err`; returns the
// process exit code (0 success, 1 failure).
int PackScripts(const ScriptPackOptions& options, const std::vector<ExtraScript>& extras, std::ostream& out,
                std::ostream& err);

}  // namespace corvane::pack
