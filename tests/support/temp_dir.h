// A fresh folder for the running test, removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace corvane_test {

// Named after the process, a per-process count and the running test, so that two runs of a suite at once,
// or two folders of one test, never share one.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "corvane-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

 private:
  std::filesystem::path path_;
};

}  // namespace corvane_test
