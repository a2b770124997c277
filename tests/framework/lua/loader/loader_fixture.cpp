/*
 * Packs script sources into a temporary folder with the packer's own build and write steps, and
 * collects the log records made meanwhile. Construction puts the folder on the Lua search path and
 * installs the capturing appender, so a fixture has to exist before a loader reads or logs.
 */
#include "tests/framework/lua/loader/loader_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/io/file_utils.h"
#include "framework/log/log.h"
#include "tests/support/files.h"
#include "tools/pack/scripts/script_codec.h"

namespace CorvaneFramework::testing {
namespace fs = std::filesystem;

std::vector<std::string> CapturedLog::Lines(const std::string& tag) const {
  std::vector<std::string> lines;
  for (const LogData& record : Records()) {
    if (record.Tag == tag) lines.push_back(record.Log);
  }
  return lines;
}

LoaderFixture::LoaderFixture() : log_(std::make_shared<CapturedLog>()) {
  // FileUtils state is static and outlives a test, so it is reset before the folder is added and
  // again on destruction.
  FileUtils::ResetState();
  FileUtils::AddLuaSearchPath(dir_.string(), false);
  Log::Instance().SetLogAppender(log_);
}

LoaderFixture::~LoaderFixture() {
  FileUtils::ResetState();
}

void LoaderFixture::Pack(const std::vector<std::pair<std::string, std::string>>& sources, ScriptFiles files) {
  fs::path src = dir_ / "src";
  for (const auto& [name, text] : sources) corvane_test::WriteText(src / name, text);
  corvane::pack::ScriptPackOptions options{src, dir_, files.source, !files.encrypted, false};
  std::vector<std::string> errors;
  auto scripts = corvane::pack::BuildScripts(options, {}, errors);
  // A build error skips the write, leaving earlier packed scripts untouched; the first error is
  // thrown.
  if (errors.empty()) corvane::pack::WriteScripts(dir_, scripts, errors);
  if (!errors.empty()) throw std::runtime_error(errors.front());
  // The plain sources lie inside the searched folder. Removing them leaves only packed files there
  // and lets the next Pack build just its own sources.
  fs::remove_all(src);
}

fs::path LoaderFixture::StoredPath(const std::string& logicalName) const {
  return dir_ / corvane::pack::ScriptFileName(logicalName);
}

}  // namespace CorvaneFramework::testing
