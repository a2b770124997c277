// Load program: many socket clients, many round trips each, against the loopback game server, on a real
// engine driven frame by frame. Checks that every response reaches its own client exactly once and in
// order, and that no request or response is left out of its pool at the end; prints the figures.
//   build/bench/network_session/session_load [clients=100] [trips=10000] [window=20]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/quiet_log.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "framework/core/timer_manager.h"
#include "framework/log/log.h"
#include "framework/native/native_manager.h"
#include "framework/network/socket/network_manager.h"
#include "framework/network/socket/socket_client.h"
#include "framework/resource/pool/manager/object_pool_manager.h"
#include "tools/game_server/game_server.h"

namespace {
using namespace CorvaneFramework;

// One client's expectations and progress. ids holds request ids in send order and received indexes
// the next one due, so order, ownership and duplicates are all checked by position. The counters
// are plain integers, so the client's callback must run on the thread that steps the engine loop.
struct Seen {
  std::shared_ptr<SocketClient> client;
  std::vector<int32_t> ids;
  std::size_t received = 0;
  int sent = 0;
  bool connected = false;
  std::string error;
};

}  // namespace

int main(int argc, char** argv) {
  const int clients = argc > 1 ? std::atoi(argv[1]) : 100;
  const int trips = argc > 2 ? std::atoi(argv[2]) : 10000;
  const int window = argc > 3 ? std::atoi(argv[3]) : 20;
  corvane_bench::DropLogRecords();
  Log::Instance().SetLogLevel(Log::FATAL);

  engine::EngineConfig config;
  config.persistentSettings = false;
  auto engine = std::make_unique<engine::Engine>(config);
  engine::SceneObject::Create("GameManager");
  auto& facade = CorvaneAppFacade::Instance();
  facade.AddManager<ObjectPoolManager>(ManagerName::ObjectPool);
  facade.AddManager<TimerManager>(ManagerName::Timer);
  facade.AddManager<NetworkManager>(ManagerName::Network);
  facade.AddManager<NativeManager>(ManagerName::Native);

  corvane::game_server::Server server;
  // Sized once and never grown afterwards: each callback below keeps a reference to its element,
  // which a reallocation would leave dangling.
  std::vector<Seen> seen(static_cast<std::size_t>(clients));
  for (int i = 0; i < clients; ++i) {
    Seen& s = seen[static_cast<std::size_t>(i)];
    s.client = SocketClient::Create();
    s.client->SetMaxPackPerFrame(1000);
    // Code 101 marks the connection as up, 104 with a response is checked and counted, and any
    // other event is stored as an error, which also ends the waiting for this client.
    s.client->SetOnSocketCallback([&s, i](int32_t code, const ClusterResponsePtr& r) {
      if (code == 101) {
        s.connected = true;
        return;
      }
      if (code != 104 || !r) {
        s.error = "event " + std::to_string(code);
        return;
      }
      // The content encodes client and sequence number, so the fifth response of client 3 must
      // read "3:4". A response meant for another client, a repeat or a skipped one fails the
      // comparison.
      const std::string expected = std::to_string(i) + ":" + std::to_string(s.received);
      // The size test comes first because it guards the index into ids.
      if (s.received >= s.ids.size() || r->GetRequestId() != s.ids[s.received] || r->GetContent() != expected) {
        if (s.error.empty()) s.error = "response " + std::to_string(s.received) + " out of order or not its own";
      }
      // The position advances even after a mismatch, so the number in flight stays right for the
      // send window.
      ++s.received;
    });
    s.client->Connect("127.0.0.1", server.Port());
  }

  // Connecting takes real time; stepping without pause would run the connect timeout out first.
  for (bool all = false; !all;) {
    engine->GetLoop().Step(0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    all = true;
    // A client that has failed counts as settled, otherwise one refused connection would keep this
    // loop running.
    for (const Seen& s : seen) all = all && (s.connected || !s.error.empty());
  }

  const auto started = std::chrono::steady_clock::now();
  long long frames = 0;
  // A client is done when it has all its responses or has an error, so one failure does not hold
  // up the others.
  auto finished = [&] {
    for (const Seen& s : seen) {
      if (s.received < static_cast<std::size_t>(trips) && s.error.empty()) return false;
    }
    return true;
  };
  while (!finished()) {
    for (int i = 0; i < clients; ++i) {
      Seen& s = seen[static_cast<std::size_t>(i)];
      if (!s.connected) continue;
      // Keeps at most window requests unanswered per client. With a window of 20, the first pass
      // sends 20, and later passes send only as many as were answered in between.
      while (s.sent < trips && s.sent - static_cast<int>(s.received) < window) {
        // The id is known only once SendMessage returns, so no response may be dispatched inside
        // that call. The text uses sent before it is incremented, which makes it match the
        // received count at the answer.
        s.ids.push_back(s.client->SendMessage(1, i, "echo", std::to_string(i) + ":" + std::to_string(s.sent)));
        ++s.sent;
      }
    }
    engine->GetLoop().Step(0.016f);
    ++frames;
    // Leaving here on the time limit is not a silent success: the clients that are short of
    // responses are reported below.
    if (std::chrono::steady_clock::now() - started > std::chrono::minutes(10)) break;
  }
  // Taken before the settling steps, so their sleeps do not lower the printed rate.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  // Let the last sends come back to their pools.
  for (int i = 0; i < 100; ++i) {
    engine->GetLoop().Step(0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int failures = 0;
  long long total = 0;
  for (int i = 0; i < clients; ++i) {
    Seen& s = seen[static_cast<std::size_t>(i)];
    total += static_cast<long long>(s.received);
    std::string problem = s.error;
    // Each check runs only while no earlier problem was found, so the first cause is the one
    // printed.
    if (problem.empty() && s.received != static_cast<std::size_t>(trips)) problem = "received " + std::to_string(s.received);
    // Idle equal to created means that every object the pool ever made is back in it.
    if (problem.empty() && s.client->IdleRequests() != s.client->CreatedRequests()) problem = "requests out of the pool";
    if (problem.empty() && s.client->IdleResponses() != s.client->CreatedResponses()) problem = "responses out of the pool";
    if (!problem.empty()) {
      ++failures;
      std::fprintf(stderr, "client %d: %s\n", i, problem.c_str());
    }
  }
  std::printf("clients %d, round trips each %d, window %d\n", clients, trips, window);
  std::printf("responses %lld in %.2f s: %.0f round trips/s, %lld frames (%.0f responses/frame)\n", total, seconds,
              static_cast<double>(total) / seconds, frames, static_cast<double>(total) / static_cast<double>(frames));
  std::printf("%s\n", failures == 0 ? "every response delivered once, in order, to its own client; pools whole"
                                    : "FAILED");
  return failures == 0 ? 0 : 1;
}
