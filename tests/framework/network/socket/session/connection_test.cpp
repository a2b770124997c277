// The road of one message over a real loopback connection: connect, send, the server's answer, and how
// the connection reports each way a connect can end.
#include <gmock/gmock.h>

#include "tests/framework/network/socket/session/session_fixture.h"

namespace CorvaneFramework::testing {
namespace {

using ::testing::ElementsAre;
namespace gs = corvane::game_server;

class ConnectionTest : public SessionTest {};

TEST_F(ConnectionTest, ConnectSendAndEchoOverTheWire) {
  gs::Server server;
  std::vector<Delivery> log;
  auto client = MakeClient(log);
  ASSERT_TRUE(ConnectTo(*client, log, server.Port()));

  const int32_t id = client->SendMessage(2, 7, "login", "{}");
  ASSERT_GT(id, 0);
  ASSERT_TRUE(server.WaitForRequests(1));
  const gs::Request request = server.Requests().at(0);
  EXPECT_EQ(request.frame.size(), 51u);
  EXPECT_EQ(request.serverType, 2);
  EXPECT_EQ(request.serverId, 7);
  EXPECT_EQ(request.command, "login");
  EXPECT_EQ(request.requestId, id);
  EXPECT_EQ(request.content, "{}");

  ASSERT_TRUE(StepUntil([&] { return log.size() == 2; }));
  EXPECT_THAT(log, ElementsAre(Delivery{101, "", 0, ""}, Delivery{104, "login", id, "{}"}));

  // The log tells the connect's story in order.
  std::vector<std::string> story;
  for (const auto& line : capture_.Lines()) {
    for (const char* text : {"new tcp socket", "start connect server", "connect server succ"}) {
      if (line.find(text) != std::string::npos) story.push_back(line);
    }
  }
  ASSERT_EQ(story.size(), 3u);
  EXPECT_EQ(story[0], "INFO new tcp socket, networkName:unknow");
  EXPECT_EQ(story[1], "INFO start connect server host:127.0.0.1, port:" + std::to_string(server.Port()) +
                          ", isIPv6:False");
  EXPECT_EQ(story[2], "INFO connect server succ");
  // Every request went back to its pool, and the response too.
  EXPECT_TRUE(StepUntil([&] { return client->IdleRequests() == 1; }));
  EXPECT_EQ(client->IdleResponses(), 1);
}

// Where the connection goes for a host and what a failed attempt reports.
TEST_F(ConnectionTest, HostsResolveAndFailedConnectsReportOnce) {
  gs::Server server;
  const uint16_t port = server.Port();
  // A port nobody listens on: bound and closed again.
  uint16_t refused = 0;
  {
    gs::Server gone;
    refused = gone.Port();
  }
  NameResolver::SetSeam([&](const std::string& host) -> std::vector<asio::ip::address> {
    if (host == "two.test") return {asio::ip::make_address("127.0.0.1"), asio::ip::make_address("127.0.0.2")};
    if (host == "second.test")
      return {asio::ip::make_address("127.0.0.2"), asio::ip::make_address("127.0.0.1")};
    if (host == "one.test") return {asio::ip::make_address("127.0.0.1")};
    return {};
  });
  struct Case {
    const char* name;
    std::string host;
    int32_t port;
    int32_t code;
    const char* logged;
  } cases[] = {
      {"literal IPv4", "127.0.0.1", port, 101, "connect server succ"},
      {"literal IPv6", "::1", server.Port6(), 101, "connect server succ"},
      {"one address", "one.test", port, 101, "connect server succ"},
      {"second of two", "second.test", port, 101, "connect server succ"},
      // 127.0.0.2 is loopback too, but nobody listens there: the second address was the one used.
      {"second of two refuses", "two.test", port, 105, "connect error"},
      {"no address", "nowhere.test", port, 105, "connect server error"},
      {"refused port", "127.0.0.1", refused, 105, "connect error"},
      {"port 0", "127.0.0.1", 0, 105, "connect server error"},
      {"port above 65535", "127.0.0.1", 65536 + port, 105, "connect server error"},
      {"negative port", "127.0.0.1", -1, 105, "connect server error"},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "literal IPv6" && server.Port6() == 0) continue;
    std::vector<Delivery> log;
    auto client = MakeClient(log);
    client->Connect(c.host, c.port);
    ASSERT_TRUE(StepUntil([&] { return !log.empty(); })) << c.name;
    // A few more frames: nothing else arrives.
    StepSlowly(20);
    EXPECT_EQ(Codes(log), std::vector<int32_t>{c.code}) << c.name;
    EXPECT_TRUE(Logged(c.logged)) << c.name;
    client->OnDestroy();
    network_->RemoveSocketClient(client);
  }
}

TEST_F(ConnectionTest, AConnectThatGetsNoAnswerTimesOutOnce) {
  gs::Options options;
  options.accept = false;
  gs::Server server(options);
  std::vector<Delivery> log;
  auto client = MakeClient(log);
  const float started = engine_->GetTime().Now();
  client->Connect("127.0.0.1", server.Port());
  // Engine time runs up to the latest moment the timeout may fire; after that it all but stands still while
  // the socket thread delivers, so a slow machine (or an emulated one) cannot push the 105 past the bound.
  ASSERT_TRUE(StepUntil([&] { return !log.empty() || engine_->GetTime().Now() - started >= 2.15f; }, 20, 0.05f));
  ASSERT_TRUE(StepUntil([&] { return !log.empty(); }, 20, 1e-4f));
  const float waited = engine_->GetTime().Now() - started;
  EXPECT_THAT(Codes(log), ElementsAre(105));
  EXPECT_TRUE(Logged("connect server timeout"));
  // The timer counts whole one-second ticks: between one and two seconds of engine time (plus a frame).
  EXPECT_GE(waited, 1.0f);
  EXPECT_LE(waited, 2.2f);
  StepSlowly(100, 0.05f);
  EXPECT_THAT(Codes(log), ElementsAre(105));
}

// Letting a connection go while its connect is pending abandons it: no 101 or 105 from it, ever.
TEST_F(ConnectionTest, ClosingOrReconnectingDuringAPendingConnectReportsNothingOfIt) {
  gs::Options options;
  options.accept = false;
  gs::Server hanging(options);
  gs::Server live;
  for (bool reconnect : {false, true}) {
    std::vector<Delivery> log;
    auto client = MakeClient(log);
    client->Connect("127.0.0.1", hanging.Port());
    Step(2);
    if (reconnect) {
      client->Connect("127.0.0.1", live.Port());
    } else {
      client->CloseSocket();
    }
    StepSlowly(300, 0.02f);  // past the old attempt's timeout
    if (reconnect) {
      EXPECT_THAT(Codes(log), ElementsAre(101));
    } else {
      EXPECT_TRUE(log.empty());
    }
    client->OnDestroy();
    network_->RemoveSocketClient(client);
  }
}

TEST_F(ConnectionTest, CheckNetworkTellsTheFourStates) {
  gs::Server server;
  std::vector<Delivery> log;
  auto client = MakeClient(log);
  engine::host::Host& host = engine::host::GetHost(*engine_);
  // Never connected: 10001, even with no network.
  host.SetReachability(engine::host::Reachability::kNone);
  EXPECT_EQ(client->CheckNetwork(), Protocal::CONN_NoTcpClient);
  EXPECT_TRUE(Logged("check network rtn:10001"));
  host.SetReachability(engine::host::Reachability::kLocalNetwork);

  ASSERT_TRUE(ConnectTo(*client, log, server.Port()));
  EXPECT_EQ(client->CheckNetwork(), Protocal::CONN_OK);
  host.SetReachability(engine::host::Reachability::kNone);
  EXPECT_EQ(client->CheckNetwork(), Protocal::CONN_NoNetwork);
  host.SetReachability(engine::host::Reachability::kCarrier);
  EXPECT_EQ(client->CheckNetwork(), Protocal::CONN_OK);

  // The peer closes: one 103, then not connected.
  ASSERT_TRUE(server.WaitForAccepted(1));
  server.Close(0);
  ASSERT_TRUE(StepUntil([&] { return log.size() == 2; }));
  StepSlowly(10);
  EXPECT_THAT(Codes(log), ElementsAre(101, 103));
  EXPECT_TRUE(Logged("disconnect server, protocal:103, msg:bytesRead < 1"));
  EXPECT_EQ(client->CheckNetwork(), Protocal::CONN_NotConnected);
}

TEST_F(ConnectionTest, ASwitchOfNetworkSinceTheConnectIsNotConnected) {
  engine_->GetApplication().SetPlatform(engine::Platform::kAndroid);
  engine::host::HostStandIn* standIn = engine::host::GetHost(*engine_).StandIn();
  standIn->SetAnswer("getNetworkName", std::string("wifi"));
  gs::Server server;
  std::vector<Delivery> log;
  auto client = MakeClient(log);
  ASSERT_TRUE(ConnectTo(*client, log, server.Port()));
  EXPECT_TRUE(Logged("new tcp socket, networkName:wifi"));
  EXPECT_EQ(client->CheckNetwork(), Protocal::CONN_OK);
  standIn->SetAnswer("getNetworkName", std::string("4g"));
  EXPECT_EQ(client->CheckNetwork(), Protocal::CONN_NotConnected);
  EXPECT_TRUE(Logged("check socket state, networkName:4g"));
}

// A client that a script took out of the list outlives the network manager and its socket runtime: using
// or dropping it afterwards touches nothing that has gone.
TEST_F(ConnectionTest, AClientOutlivingTheNetworkManagerIsHarmless) {
  gs::Server server;
  std::vector<Delivery> log;
  auto client = MakeClient(log);
  ASSERT_TRUE(ConnectTo(*client, log, server.Port()));
  network_->RemoveSocketClient(client);
  engine_.reset();  // destroys the managers, the network manager's runtime with them
  EXPECT_FALSE(client->IsConnected());
  client->CloseSocket();
  client.reset();
}

TEST_F(ConnectionTest, SendingWithoutAConnectionOrAfterAFailedConnect) {
  std::vector<Delivery> log;
  auto client = MakeClient(log);
  EXPECT_EQ(client->SendMessage(1, 1, "ping", ""), -1);
  EXPECT_EQ(client->IdleRequests(), 0);  // no request was made
  client->Connect("127.0.0.1", 0);
  ASSERT_TRUE(StepUntil([&] { return !log.empty(); }));
  const int32_t id = client->SendMessage(1, 1, "ping", "");
  EXPECT_GT(id, 0);
  EXPECT_EQ(client->IdleRequests(), 1);  // back in the pool at once
  EXPECT_THAT(Codes(log), ElementsAre(105));
}

}  // namespace
}  // namespace CorvaneFramework::testing
