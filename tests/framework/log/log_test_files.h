#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace CorvaneFramework::testing {

inline constexpr const char* kBom = "\xEF\xBB\xBF";

using corvane_test::ReadText;
void WriteFile(const std::filesystem::path& path, const std::string& content);
// The file's lines after its byte-order mark (which must be there), without their "\n".
std::vector<std::string> ReadLogLines(const std::filesystem::path& path);
// Whether the line starts with "yyyy-MM-dd hh:mm:ss,fff#" and a 12-hour hour.
bool IsTimePrefix(const std::string& line);
// "yyyy-MM-dd hh:mm:ss,fff#TAG#log" with a 12-hour hour.
void ExpectRecordLine(const std::string& line, const std::string& tag, const std::string& log);

// A fresh folder per test, removed afterwards.
class LogDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path dir_;

 private:
  std::optional<corvane_test::TempDir> temp_;
};

}  // namespace CorvaneFramework::testing
