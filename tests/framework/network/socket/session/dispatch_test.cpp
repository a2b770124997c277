// The per-frame dispatch into the callback: limits, order, callbacks that fail or change the client, and
// many clients at once.
#include <gmock/gmock.h>

#include "framework/network/socket/shared_byte_buf_pool.h"
#include "tests/framework/network/socket/session/session_fixture.h"

namespace CorvaneFramework::testing {
namespace {

using ::testing::ElementsAre;
namespace gs = corvane::game_server;

// Lets the socket thread fill a client's queues while no frame runs, then steps frames and
// compares what reached the callback. Flooded connects, drops the 101 from the log, asks for a
// burst of messages and waits until they are queued, so a test starts from a known number of
// undelivered responses. Step runs a whole engine frame, while calling Update on one client brings
// an exception straight back to the test. Each recording callback refers to its log, so the log
// must stay in place while callbacks can run.
class DispatchTest : public SessionTest {
 protected:
  // A connected client whose server answers "many" with `count` pushed messages "m1".."mN".
  std::shared_ptr<SocketClient> Flooded(gs::Server& server, std::vector<Delivery>& log, int count) {
    server.SetRule("many", {gs::Rule::Kind::kPush, "note", "m{n}", count});
    auto client = MakeClient(log);
    EXPECT_TRUE(ConnectTo(*client, log, server.Port()));
    // Drops the 101, so that index 0 is the first pushed message and sizes count responses alone.
    log.clear();
    client->SendMessage(1, 1, "many", "");
    // Wait for all of them to be queued, without dispatching.
    EXPECT_TRUE(WaitQueued(*client, static_cast<std::size_t>(count)));
    return client;
  }
  // Polls without stepping the engine, because a frame would dispatch responses and the count
  // might never reach the target. Gives up after ten seconds of real time.
  bool WaitQueued(SocketClient& client, std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (client.QueuedResponses() < count) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

TEST_F(DispatchTest, FifteenQueuedResponsesArriveAsTenThenFive) {
  gs::Server server;
  std::vector<Delivery> log;
  auto client = Flooded(server, log, 15);
  // A new client passes on at most ten responses per frame, so 15 go out as 10 and then 5, with
  // their order kept across the frames.
  Step();
  EXPECT_EQ(log.size(), 10u);
  Step();
  ASSERT_EQ(log.size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(log[static_cast<std::size_t>(i)].content, "m" + std::to_string(i + 1));
}

TEST_F(DispatchTest, EventsAreNeverHeldBackWhileResponsesAre) {
  gs::Server server;
  std::vector<Delivery> log;
  auto client = Flooded(server, log, 3);
  // A limit of 0 holds back the three responses but not the event, so three frames deliver the 777
  // alone. A limit of 10 then lets all three out in one frame.
  client->SetMaxPackPerFrame(0);
  client->AddEvent(777);
  Step(3);
  EXPECT_THAT(Codes(log), ElementsAre(777));
  client->SetMaxPackPerFrame(10);
  Step();
  EXPECT_THAT(Codes(log), ElementsAre(777, 104, 104, 104));
}

TEST_F(DispatchTest, WithoutACallbackEverythingWaits) {
  gs::Server server;
  std::vector<Delivery> log;
  // Created directly, since MakeClient would install a callback. The 101 must stay queued until
  // one is set below.
  auto client = SocketClient::Create();
  client->Connect("127.0.0.1", server.Port());
  ASSERT_TRUE(StepUntil([&] { return client->QueuedEvents() == 1; }));
  StepSlowly(5);
  client->SetOnSocketCallback([&](int32_t code, const ClusterResponsePtr&) { log.push_back({code, "", 0, ""}); });
  Step();
  EXPECT_THAT(Codes(log), ElementsAre(101));
}

// What a callback may do to its own client while it runs.
TEST_F(DispatchTest, CallbacksThatFailRemoveThemselvesOrEndTheirClient) {
  enum class Act { kFail, kRemove, kDestroy, kReconnect, kNewClient };
  struct Case {
    const char* name;
    Act act;
    std::size_t firstFrame;  // calls in the frame of the act
    // Five responses are queued each time. A failure uses up one and leaves 4 for later frames;
    // with the callback removed the other 4 just wait, so 0. The reconnect row's 0 is not read.
    std::size_t later;       // calls in the next frames
  } cases[] = {
      {"a callback that fails", Act::kFail, 1, 4},
      {"a callback that removes itself", Act::kRemove, 1, 0},
      {"a callback that destroys the client", Act::kDestroy, 1, 0},
      {"a callback that reconnects", Act::kReconnect, 1, 0},
      {"a callback that makes a new client", Act::kNewClient, 5, 0},
  };
  for (const Case& c : cases) {
    gs::Server server;
    std::vector<Delivery> log;
    auto client = Flooded(server, log, 5);
    std::shared_ptr<SocketClient> made;
    bool acted = false;
    client->SetOnSocketCallback([&](int32_t code, const ClusterResponsePtr& r) {
      log.push_back({code, r ? r->GetCommand() : "", 0, ""});
      if (acted) return;
      acted = true;
      switch (c.act) {
        case Act::kFail:
          throw std::runtime_error("callback failed");
        case Act::kRemove:
          client->SetOnSocketCallback(nullptr);
          break;
        case Act::kDestroy:
          client->OnDestroy();
          break;
        case Act::kReconnect:
          client->Connect("127.0.0.1", server.Port());
          break;
        case Act::kNewClient:
          made = SocketClient::Create();
          break;
      }
    });
    if (c.act == Act::kFail) {
      // Update is called directly because a failure inside an engine frame is reported there and
      // does not reach the test. New clients go to the end of the manager's list, so back() is the
      // one Flooded made.
      EXPECT_THROW(network_->SocketClients().back()->Update(), std::runtime_error) << c.name;
    } else {
      client->Update();
    }
    EXPECT_EQ(log.size(), c.firstFrame) << c.name;
    const std::size_t before = log.size();
    if (c.act == Act::kReconnect) {
      // The new connection's 101 comes in a later frame; the old connection's responses are gone with it
      // only if the client was destroyed, so four remain queued.
      ASSERT_TRUE(StepUntil([&] { return log.size() >= before + 5; })) << c.name;
      std::vector<int32_t> codes = Codes(log);
      // The four remaining responses and the new 101 make the five awaited. Flooded cleared the
      // first connection's 101, so exactly one is counted.
      EXPECT_EQ(std::count(codes.begin(), codes.end(), 101), 1) << c.name;
    } else {
      StepSlowly(3);
      EXPECT_EQ(log.size() - before, c.later) << c.name;
    }
    if (c.act == Act::kNewClient) {
      ASSERT_TRUE(made);
      EXPECT_EQ(network_->SocketClients().back(), made) << c.name;
    }
    // The response being dispatched when the callback failed went back to its pool.
    if (c.act == Act::kFail) {
      EXPECT_EQ(client->IdleResponses(), client->CreatedResponses()) << c.name;
    }
    client->OnDestroy();
    network_->RemoveSocketClient(client);
    if (made) network_->RemoveSocketClient(made);
  }
}

TEST_F(DispatchTest, AFailingClientStopsTheFrameForTheClientsAfterIt) {
  std::vector<Delivery> first, second;
  auto a = MakeClient(first);
  auto b = MakeClient(second);
  a->SetOnSocketCallback([](int32_t, const ClusterResponsePtr&) { throw std::runtime_error("first fails"); });
  // Clients are updated in creation order, so a's exception ends the frame before b's turn. Its
  // event is used up all the same, otherwise the next frame would fail again before reaching b.
  a->AddEvent(1);
  b->AddEvent(2);
  Step();  // the engine reports the failure and goes on
  EXPECT_TRUE(second.empty());
  Step();
  EXPECT_THAT(Codes(second), ElementsAre(2));
}

// Pooling one object twice could hand it to two sends at once, so the second release must change
// nothing. A null release is ignored too.
TEST_F(DispatchTest, ARequestReleasedTwiceIsPooledOnce) {
  auto client = SocketClient::Create();
  auto request = std::make_shared<Network::Cluster::Request>();
  client->Release(request);
  client->Release(request);
  client->Release(nullptr);
  EXPECT_EQ(client->IdleRequests(), 1);
}

TEST_F(DispatchTest, PoolsAreNamedInCreationOrder) {
  auto a = SocketClient::Create();
  auto b = SocketClient::Create();
  // Both kinds of pool draw on one running counter, whose start is read from the first name. If
  // a's request pool is number 8, its response pool is 9 and b gets 10 and 11.
  const int n = std::stoi(a->RequestPoolName().substr(std::string("request-pool-").size()));
  EXPECT_EQ(a->ResponsePoolName(), "response-pool-" + std::to_string(n + 1));
  EXPECT_EQ(b->RequestPoolName(), "request-pool-" + std::to_string(n + 2));
  EXPECT_EQ(b->ResponsePoolName(), "response-pool-" + std::to_string(n + 3));
  auto* pools = CorvaneAppFacade::Instance().GetManager<ObjectPoolManager>(ManagerName::ObjectPool);
  EXPECT_TRUE(pools->ObjectPoolModule()->HasObjectPool(b->ResponsePoolName()));
  b->OnDestroy();
  EXPECT_FALSE(pools->ObjectPoolModule()->HasObjectPool(b->ResponsePoolName()));
}

// Many clients, many round trips: each response reaches its own client once, in order, and nothing is left
// out of its pool at the end.
TEST_F(DispatchTest, TenClientsTwoHundredRoundTripsEach) {
  constexpr int kClients = 10, kTrips = 200;
  gs::Server server;
  struct Seen {
    std::vector<Delivery> log;
    std::shared_ptr<SocketClient> client;
    int sent = 0;
  };
  // Sized once and not resized, since each callback holds a reference to a log inside this vector.
  std::vector<Seen> seen(kClients);
  for (int i = 0; i < kClients; ++i) {
    seen[i].client = MakeClient(seen[i].log);
    seen[i].client->SetMaxPackPerFrame(1000);
    ASSERT_TRUE(ConnectTo(*seen[i].client, seen[i].log, server.Port()));
  }
  std::vector<std::vector<int32_t>> ids(kClients);
  auto done = [&] {
    for (auto& s : seen) {
      if (s.log.size() < 1 + kTrips) return false;
    }
    return true;
  };
  // Each client keeps a window of requests in flight; replies are echoes carrying client and number.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < until) {
    for (int i = 0; i < kClients; ++i) {
      Seen& s = seen[i];
      // The log size less the 101 is the number answered. With 50 sent and 31 entries, 30 are
      // answered and 20 in flight, so this client sends nothing until another reply arrives.
      while (s.sent < kTrips && s.sent - static_cast<int>(s.log.size() - 1) < 20) {
        const std::string content = std::to_string(i) + ":" + std::to_string(s.sent);
        ids[i].push_back(s.client->SendMessage(1, i, "echo", content));
        ++s.sent;
      }
    }
    Step();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(done());
  for (int i = 0; i < kClients; ++i) {
    const auto& log = seen[i].log;
    ASSERT_EQ(log.size(), 1u + kTrips) << "client " << i;
    for (int k = 0; k < kTrips; ++k) {
      const Delivery& d = log[static_cast<std::size_t>(k) + 1];
      EXPECT_EQ(d.content, std::to_string(i) + ":" + std::to_string(k)) << "client " << i;
      EXPECT_EQ(d.requestId, ids[i][static_cast<std::size_t>(k)]);
    }
  }
  // A request may still be on its way back to the pool after its reply was dispatched. The result
  // is not used, as the checks below report any shortfall.
  StepUntil([&] {
    for (auto& s : seen) {
      if (s.client->IdleRequests() != s.client->CreatedRequests()) return false;
    }
    return true;
  });
  for (auto& s : seen) {
    EXPECT_EQ(s.client->IdleRequests(), s.client->CreatedRequests());
    EXPECT_EQ(s.client->IdleResponses(), s.client->CreatedResponses());
    EXPECT_EQ(s.client->QueuedResponses(), 0u);
  }
}

}  // namespace
}  // namespace CorvaneFramework::testing
