/*
 * Makes an empty folder under the system's temporary one, and deletes the tree when the object
 * goes.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

namespace corvane_test {

TempDir::TempDir(std::string_view prefix) {
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised tests carry a '/' in their names.
  std::string test = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "fixture";
  for (char& c : test) c = c == '/' ? '_' : c;
  path_ = std::filesystem::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(::getpid()) +
                                                    "-" + std::to_string(counter++) + "-" + test);
  // An earlier process with the same id may have left this path behind.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error_code a failed removal is ignored rather than thrown from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace corvane_test
