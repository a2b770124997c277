// A temporary script folder on the Lua search path, scripts packed into it, and the log records made.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/log/log_appender.h"
#include "tests/support/recording_appender.h"
#include "tests/support/temp_dir.h"
#include "tools/pack/scripts/script_packer.h"

namespace CorvaneFramework::testing {

class CapturedLog : public corvane_test::RecordingAppender {
 public:
  // Records of one level tag ("ERROR", "WARN", ...).
  std::vector<std::string> Lines(const std::string& tag) const;
};

// What a packed script looks like on disk.
struct ScriptFiles {
  bool encrypted = true;
  bool source = false;
};

class LoaderFixture {
 public:
  LoaderFixture();
  ~LoaderFixture();

  const std::filesystem::path& Dir() const { return dir_; }
  CapturedLog& Log() { return *log_; }

  // Packs `sources` (logical name -> text) into the folder as the packer would.
  void Pack(const std::vector<std::pair<std::string, std::string>>& sources, ScriptFiles files = {});
  // The file a logical name ("game/util.lua") is stored under.
  std::filesystem::path StoredPath(const std::string& logicalName) const;

 private:
  corvane_test::TempDir temp_{"corvane-loader"};
  std::filesystem::path dir_ = temp_.path();
  std::shared_ptr<CapturedLog> log_;
};

}  // namespace CorvaneFramework::testing
