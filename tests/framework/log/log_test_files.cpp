/*
 * Reads log files back for the tests and checks their shape: the byte-order mark is skipped, the
 * rest is cut at each '\n', and a record line is matched by stamp, tag and text. A mismatch is
 * recorded without ending the test, so callers still get lines to compare.
 */
#include "tests/framework/log/log_test_files.h"

#include <fstream>

namespace CorvaneFramework::testing {

void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> ReadLogLines(const std::filesystem::path& path) {
  const std::string content = ReadText(path);
  EXPECT_EQ(content.substr(0, 3), kBom) << path;
  std::vector<std::string> lines;
  std::size_t start = content.substr(0, 3) == kBom ? 3 : 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) {
      // The unfinished line is still returned: end becomes the size, so start moves past it and
      // the loop stops.
      ADD_FAILURE() << "last line of " << path << " has no line end";
      end = content.size();
    }
    lines.push_back(content.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool IsTimePrefix(const std::string& line) {
  // "yyyy-MM-dd hh:mm:ss,fff#"
  const std::string shape = "dddd-dd-dd dd:dd:dd,ddd#";
  if (line.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    if (shape[i] == 'd' ? !digit : line[i] != shape[i]) return false;
  }
  // The shape check has proved these positions to be digits, so stoi cannot throw; hours 00 and 13
  // are refused.
  const int hour = std::stoi(line.substr(11, 2));
  return hour >= 1 && hour <= 12 && std::stoi(line.substr(14, 2)) < 60 && std::stoi(line.substr(17, 2)) < 60;
}

void ExpectRecordLine(const std::string& line, const std::string& tag, const std::string& log) {
  EXPECT_TRUE(IsTimePrefix(line)) << line;
  const std::string rest = "#" + tag + "#" + log;
  // The stamp takes 23 characters, so index 23 is the '#' that opens rest.
  EXPECT_EQ(line.size() > 23 ? line.substr(23) : line, rest) << line;
}

void LogDirTest::SetUp() {
  temp_.emplace("corvane_log");
  dir_ = temp_->path();
}

void LogDirTest::TearDown() {
  temp_.reset();
}

}  // namespace CorvaneFramework::testing
