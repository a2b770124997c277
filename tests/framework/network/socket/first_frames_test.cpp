// Runs as a program of its own: the id counters start with the process.
#include <gtest/gtest.h>

#include "framework/network/socket/cluster_request.h"
#include "framework/network/socket/standard_request.h"
#include "tests/framework/network/socket/frame_bytes.h"

namespace {

using namespace CorvaneFramework::Network;
using corvane_test::Bytes;

Bytes FrameOf(const FrameRequest& request) {
  auto frame = request.Frame();
  return {frame.begin(), frame.end()};
}

TEST(FirstFrames, CountIdsPerFormatFromOne) {
  Cluster::Request login;
  login.Initialize(2, 7, "login", "{}");
  // The length 0x2F is 47 and leaves out its own four bytes: 1 marker, 8 routing bytes, a 32-byte
  // command slot, 4 for the id and 2 of content. The whole frame is therefore 51 bytes.
  Bytes expected = {0, 0, 0, 0x2F, 1, 0, 0, 0, 2, 0, 0, 0, 7, 'l', 'o', 'g', 'i', 'n'};
  // The command takes 5 bytes of its slot and zeros fill the other 27.
  expected.resize(expected.size() + 27, 0);
  corvane_test::PutInt(expected, 1);
  expected.push_back('{');
  expected.push_back('}');
  ASSERT_EQ(expected.size(), 51u);
  EXPECT_EQ(login.Length(), 51);
  EXPECT_EQ(FrameOf(login), expected);
  EXPECT_EQ(login.RequestId(), 1);

  Standard::Request standard;
  standard.Initialize("login", "{}");
  EXPECT_EQ(standard.RequestId(), 1);  // counted apart from the Cluster requests
  EXPECT_EQ(standard.Length(), 42);
  // Without marker and routing numbers the length is 32 + 4 + 2 = 38, or 0x26.
  Bytes expectedStandard = {0, 0, 0, 0x26, 'l', 'o', 'g', 'i', 'n'};
  expectedStandard.resize(expectedStandard.size() + 27, 0);
  corvane_test::PutInt(expectedStandard, 1);
  expectedStandard.push_back('{');
  expectedStandard.push_back('}');
  EXPECT_EQ(FrameOf(standard), expectedStandard);

  Cluster::Request next;
  next.Initialize(2, 7, "login", "{}");
  EXPECT_EQ(next.RequestId(), 2);
  login.Initialize(1, 1, "again", "");  // a request initialised again takes the next id
  // Ids 1 and 2 are used up, and the request does not get its earlier id back.
  EXPECT_EQ(login.RequestId(), 3);
}

}  // namespace
