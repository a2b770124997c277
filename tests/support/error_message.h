// The message of the error a call throws, for tests that check the wording as well as the kind.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace corvane_test {

// The what() of the `Error` that `f` throws; a test failure (and "") when it throws nothing of that kind.
template <typename Error, typename F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.what();
  }
  ADD_FAILURE() << "no error of the expected kind";
  return {};
}

}  // namespace corvane_test
