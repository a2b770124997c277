#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/io/file_utils.h"
#include "framework/log/log.h"
#include "tests/support/files.h"
#include "tests/support/recording_appender.h"
#include "tests/support/temp_dir.h"

namespace corvane_test {

class CapturingAppender : public RecordingAppender {
 public:
  // How many records of the tag carry exactly this message.
  int Count(const std::string& tag, const std::string& message) {
    int n = 0;
    for (const auto& r : Records()) n += r.Tag == tag && r.Log == message;
    return n;
  }
};

// A fresh temp directory and empty search paths per test; the logger's records are captured.
class FileUtilsTest : public ::testing::Test {
 public:
  void SetUp() override {
    CorvaneFramework::FileUtils::ResetState();
    temp_.emplace("corvane_files");
    root_ = temp_->path();
    log_ = std::make_shared<CapturingAppender>();
    CorvaneFramework::Log::Instance().SetLogAppender(log_);
  }
  void TearDown() override {
    CorvaneFramework::FileUtils::ResetState();
    temp_.reset();
  }

  // An absolute path below the test's directory, as a string.
  std::string P(const std::string& relative) const { return (root_ / relative).string(); }

  static void Write(const std::string& path, const std::string& content) { WriteText(path, content); }
  static std::string Read(const std::string& path) { return ReadText(path); }

  std::filesystem::path root_;
  std::shared_ptr<CapturingAppender> log_;

 private:
  std::optional<TempDir> temp_;
};

}  // namespace corvane_test
