#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/io/file_utils.h"
#include "framework/log/log.h"

namespace corvane_test {

// Keeps every record handed to the logger while installed, so a test can look for the texts it expects.
class CapturingAppender : public CorvaneFramework::ILogAppender {
 public:
  void Log(CorvaneFramework::LogData logData) override {
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(logData));
  }
  std::vector<CorvaneFramework::LogData> Records() {
    std::lock_guard lock(mutex_);
    return records_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
  }
  // How many records of the tag carry exactly this message.
  int Count(const std::string& tag, const std::string& message) {
    int n = 0;
    for (const auto& r : Records()) n += r.Tag == tag && r.Log == message;
    return n;
  }

 private:
  std::mutex mutex_;
  std::vector<CorvaneFramework::LogData> records_;
};

// A fresh temp directory and empty search paths per test; the logger's records are captured.
class FileUtilsTest : public ::testing::Test {
 public:
  void SetUp() override {
    CorvaneFramework::FileUtils::ResetState();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) c = c == '/' ? '_' : c;
    root_ =
        std::filesystem::temp_directory_path() / ("corvane_files_" + std::to_string(::getpid()) + "_" + name);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    log_ = std::make_shared<CapturingAppender>();
    CorvaneFramework::Log::Instance().SetLogAppender(log_);
  }
  void TearDown() override {
    CorvaneFramework::FileUtils::ResetState();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // An absolute path below the test's directory, as a string.
  std::string P(const std::string& relative) const { return (root_ / relative).string(); }

  static void Write(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path root_;
  std::shared_ptr<CapturingAppender> log_;
};

}  // namespace corvane_test
