// What the connection makes of the bytes a server sends: frames split anywhere, frames that cannot be,
// and the ways a server can go away.
#include <gmock/gmock.h>

#include "tests/framework/network/socket/session/session_fixture.h"

namespace CorvaneFramework::testing {
namespace {

using ::testing::ElementsAre;
namespace gs = corvane::game_server;
using Bytes = std::vector<uint8_t>;

// Sends hand-built bytes through the loopback server and compares the callback's deliveries with
// the expected ones. Frame makes a well-formed response and Length a bare prefix that may be
// invalid; Concat joins them into one stream, and the cuts say where the server splits it. Each
// test connects first, so entry 0 of its log is the 101 and whatever the server causes starts at
// index 1. Tests that address the server's connection as 0 wait until it has been accepted.
Bytes Frame(const std::string& command, int32_t id, const std::string& content) {
  return gs::Server::ResponseFrame(gs::Format::kCluster, command, id, content);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Writes the four length bytes, highest first: 36 becomes 00 00 00 24 and -1 becomes FF FF FF FF.
// The cast makes the shifts work on the plain bit pattern of a negative value.
Bytes Length(int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
          static_cast<uint8_t>(v)};
}

// Cuts at 1 to n - 1, so n = 4 gives 1, 2, 3 and four one-byte pieces.
std::vector<std::size_t> EveryByte(std::size_t n) {
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < n; ++i) cuts.push_back(i);
  return cuts;
}

class ReceiveTest : public SessionTest {};

TEST_F(ReceiveTest, StreamsCutAnywhereAndStreamsThatCannotBeCut) {
  const Bytes a = Frame("a", 1, "first"), b = Frame("bb", 2, ""), c = Frame("ccc", 3, "third");
  enum class End { kOpen, kClose, kAbort };
  // A bare length of 0 ends in 103, but the same length with two bytes after it ends in 102, so
  // the bad-length rows carry at least one byte more. Events go out before responses in a frame,
  // which is why the 102 is listed ahead of the good frame that was sent before the bad length.
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<std::size_t> cuts;
    End end;
    std::vector<Delivery> expected;  // after the 101
    const char* logged;
  } cases[] = {
      {"three frames in one segment", Concat({a, b, c}), {}, End::kOpen,
       {{104, "a", 1, "first"}, {104, "bb", 2, ""}, {104, "ccc", 3, "third"}}, nullptr},
      {"a frame a byte at a time", a, EveryByte(a.size()), End::kOpen, {{104, "a", 1, "first"}}, nullptr},
      {"the length split 2+2", a, {2, 4}, End::kOpen, {{104, "a", 1, "first"}}, nullptr},
      {"half a body then close", a, {}, End::kClose, {{103, "", 0, ""}}, "disconnect server, protocal:103, msg:bytesRead < 1"},
      {"length 0 followed by more", Concat({Length(0), Bytes{1, 2}}), {}, End::kOpen, {{102, "", 0, ""}}, "read data error"},
      {"length 36, below the header", Concat({Length(36), Bytes(36, 0)}), {}, End::kOpen, {{102, "", 0, ""}},
       "read data error"},
      {"length -1", Concat({Length(-1), Bytes{0}}), {}, End::kOpen, {{102, "", 0, ""}}, "read data error"},
      {"frames before a bad one are delivered", Concat({a, Length(-1), Bytes{0}}), {}, End::kOpen,
       {{102, "", 0, ""}, {104, "a", 1, "first"}}, "disconnect server, protocal:102"},
      {"a huge length then close", Concat({Length(0x40000000), Bytes(100, 7)}), {}, End::kClose, {{103, "", 0, ""}},
       "bytesRead < 1"},
      {"only a length then close", Length(0), {}, End::kClose, {{103, "", 0, ""}}, "bytesRead < 1"},
      {"a reset from the peer", a, {}, End::kAbort, {{104, "a", 1, "first"}, {102, "", 0, ""}}, "disconnect server, protocal:102"},
  };
  for (Case& c : cases) {
    gs::Server server;
    std::vector<Delivery> log;
    auto client = MakeClient(log);
    ASSERT_TRUE(ConnectTo(*client, log, server.Port())) << c.name;
    ASSERT_TRUE(server.WaitForAccepted(1));
    Bytes bytes = c.bytes;
    // This row is picked by its name, so renaming it would send the whole frame. A 40-byte frame
    // would be cut to 23 bytes; the other closing rows send theirs unchanged.
    if (c.end == End::kClose && std::string(c.name) == "half a body then close") bytes.resize(bytes.size() / 2 + 3);
    server.Send(0, bytes, c.cuts);
    if (c.end == End::kAbort) {
      // Delivered first, so the reset comes after the frame on the wire.
      ASSERT_TRUE(StepUntil([&] { return log.size() >= 2; })) << c.name;
      server.Abort(0);
    } else if (c.end == End::kClose) {
      server.Close(0);
    }
    ASSERT_TRUE(StepUntil([&] { return log.size() >= 1 + c.expected.size(); })) << c.name;
    // Ten more frames give a surplus delivery time to show up, as the comparison is with the exact
    // list.
    StepSlowly(10);
    std::vector<Delivery> after(log.begin() + 1, log.end());
    EXPECT_EQ(after, c.expected) << c.name;
    if (c.logged) {
      EXPECT_TRUE(Logged(c.logged)) << c.name;
    }
    // No huge allocation for a length that never arrived.
    if (auto connection = client->Connection()) {
      // The huge length announces 1073741824 bytes while 104 arrive in all; the buffer may hold at
      // most 1048576.
      EXPECT_LE(connection->ReceiveBuffer().capacity, 1 << 20) << c.name;
    }
    client->OnDestroy();
    network_->RemoveSocketClient(client);
  }
}

TEST_F(ReceiveTest, LargeFramesInSmallPiecesArriveWholeAndTheBufferDrains) {
  gs::Server server;
  std::vector<Delivery> log;
  auto client = MakeClient(log);
  client->SetMaxPackPerFrame(100);
  ASSERT_TRUE(ConnectTo(*client, log, server.Port()));
  ASSERT_TRUE(server.WaitForAccepted(1));
  std::string content(1 << 20, '\0');
  // 4096 leaves 14 when divided by 26, so losing one piece shifts the letters after it by 14
  // places and the comparison fails.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  for (int round = 1; round <= 3; ++round) {
    const Bytes frame = Frame("big", round, content);
    std::vector<std::size_t> cuts;
    for (std::size_t at = 4096; at < frame.size(); at += 4096) cuts.push_back(at);
    server.Send(0, frame, cuts);
  }
  ASSERT_TRUE(StepUntil([&] { return log.size() == 4; }, 30));
  for (int round = 1; round <= 3; ++round) {
    EXPECT_EQ(log[static_cast<std::size_t>(round)].requestId, round);
    // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of a megabyte each.
    EXPECT_TRUE(log[static_cast<std::size_t>(round)].content == content) << "round " << round;
  }
  // Both indexes at 0 mean that every byte was consumed and the buffer starts again from its
  // front.
  const SocketTcp::BufferState buffer = client->Connection()->ReceiveBuffer();
  EXPECT_EQ(buffer.readerIndex, 0);
  EXPECT_EQ(buffer.writerIndex, 0);
  // Grown to hold one frame, not three.
  EXPECT_LE(buffer.capacity, 4 << 20);
}

TEST_F(ReceiveTest, ClosingWhileTheServerFloods) {
  gs::Server server;
  server.SetRule("flood", {gs::Rule::Kind::kPush, "note", std::string(500, 'x'), 2000});
  std::vector<Delivery> log;
  auto client = MakeClient(log);
  ASSERT_TRUE(ConnectTo(*client, log, server.Port()));
  client->SendMessage(1, 1, "flood", "");
  // Stops with at most 15 entries, as a frame adds no more than ten responses, so most of the 2000
  // notes are still undelivered at the close.
  ASSERT_TRUE(StepUntil([&] { return log.size() > 5; }));
  client->CloseSocket();
  const std::size_t seen = log.size();
  StepSlowly(20);
  // Whatever was queued before the close may still be delivered; no event about the close.
  for (std::size_t i = 1; i < log.size(); ++i) EXPECT_EQ(log[i].code, 104);
  EXPECT_GE(log.size(), seen);
}

TEST_F(ReceiveTest, APeerThatStopsReadingWhileTheClientSends) {
  gs::Server server;
  std::vector<Delivery> log;
  auto client = MakeClient(log);
  ASSERT_TRUE(ConnectTo(*client, log, server.Port()));
  ASSERT_TRUE(server.WaitForAccepted(1));
  server.StopReading(0);
  server.Sync();
  const std::string content(4000, 'y');
  std::vector<int32_t> ids;
  for (int i = 0; i < 300; ++i) ids.push_back(client->SendMessage(1, 1, "quiet", content));
  StepSlowly(20);
  // Nothing is lost or doubled when the peer reads again.
  server.SetRule("quiet", {gs::Rule::Kind::kIgnore, "", "", 0});
  // Reading resumes only after the rule is set, so the held-back requests get no answers.
  server.ResumeReading(0);
  ASSERT_TRUE(server.WaitForRequests(ids.size(), 30));
  const auto requests = server.Requests();
  // Matching ids index by index checks the order as well.
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(requests[i].requestId, ids[i]);
  // Every request came back to its pool exactly once: as many idle as were ever made, never more.
  ASSERT_TRUE(StepUntil([&] { return client->IdleRequests() == client->CreatedRequests(); }));
  // With every request already idle, closing must not release one again, or idle would exceed
  // created.
  client->CloseSocket();
  StepSlowly(5);
  EXPECT_EQ(client->IdleRequests(), client->CreatedRequests());
}

TEST_F(ReceiveTest, ClosingWithSendsStillQueuedGivesEveryRequestBack) {
  gs::Server server;
  server.SetRule("quiet", {gs::Rule::Kind::kIgnore, "", "", 0});
  std::vector<Delivery> log;
  auto client = MakeClient(log);
  ASSERT_TRUE(ConnectTo(*client, log, server.Port()));
  ASSERT_TRUE(server.WaitForAccepted(1));
  server.StopReading(0);
  server.Sync();
  const std::string content(8000, 'z');
  constexpr int kSent = 400;
  for (int i = 0; i < kSent; ++i) client->SendMessage(1, 1, "quiet", content);
  StepSlowly(5);
  client->CloseSocket();
  // Each of the requests made is idle in the pool again once the close has run.
  ASSERT_TRUE(StepUntil([&] { return client->IdleRequests() == client->CreatedRequests(); }))
      << "idle " << client->IdleRequests() << " of " << client->CreatedRequests();
  // Created counts objects made, not sends: had each send finished before the next, one reused
  // request could have served all 400.
  EXPECT_GT(client->CreatedRequests(), 10);  // most were still queued behind the peer that stopped reading
  EXPECT_TRUE(log.size() == 1);  // a local close reports nothing
}

}  // namespace
}  // namespace CorvaneFramework::testing
