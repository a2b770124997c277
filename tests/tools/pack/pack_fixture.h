// Shared pieces of the packer tests: a temporary folder of sources and a way to run the tool.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace corvane::pack::testing {

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// A fresh folder per test, removed afterwards.
class TempFolder : public corvane_test::TempDir {
 public:
  TempFolder() : TempDir("corvane-pack") {}
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);
// File name -> content of every file directly in `folder`.
std::map<std::string, std::string> ReadFolder(const std::filesystem::path& folder);

// Runs the corvane-pack executable with the arguments (each quoted for the shell).
ToolRun RunPack(const std::vector<std::string>& args);

// The hashed name the runtime looks a script up under: lower-case hex MD5 of the name, then ".ast".
std::string HashedName(const std::string& logicalName);
// The framework's script decryption of one packed file.
std::string DecryptScript(const std::string& bytes);

}  // namespace corvane::pack::testing
