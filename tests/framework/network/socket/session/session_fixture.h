// One engine with the managers a socket client works with (pools, timer, network, native) on the manager
// host, a loopback game server, and a recorder for what the client's callback receives.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/host/host.h"
#include "engine/host/host_stand_in.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/facade.h"
#include "framework/core/manager_name.h"
#include "framework/core/timer_manager.h"
#include "framework/native/native_manager.h"
#include "framework/network/socket/network_manager.h"
#include "framework/network/socket/name_resolver.h"
#include "framework/network/socket/protocal.h"
#include "framework/network/socket/socket_client.h"
#include "framework/resource/pool/manager/object_pool_manager.h"
#include "tests/framework/network/socket/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/game_server/game_server.h"

namespace CorvaneFramework::testing {

// What one callback call carried.
struct Delivery {
  int32_t code = 0;
  std::string command;
  int32_t requestId = 0;
  std::string content;
  bool operator==(const Delivery&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Delivery& d) {
  return out << "{" << d.code << " " << d.command << " #" << d.requestId << " '" << d.content << "'}";
}

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::EngineConfig config;
    config.paths = {root_.path(), root_.path(), root_.path()};
    config.persistentSettings = false;
    engine_ = std::make_unique<engine::Engine>(config);
    Facade::ClearManagers();
    engine::SceneObject::Create("GameManager");
    CorvaneAppFacade& facade = CorvaneAppFacade::Instance();
    facade.AddManager<ObjectPoolManager>(ManagerName::ObjectPool);
    facade.AddManager<TimerManager>(ManagerName::Timer);
    network_ = facade.AddManager<NetworkManager>(ManagerName::Network);
    native_ = facade.AddManager<NativeManager>(ManagerName::Native);
    Step();  // starts the timer
  }

  void TearDown() override {
    NameResolver::SetSeam(nullptr);
    engine_.reset();
    Facade::ClearManagers();
  }

  void Step(int frames = 1, float dt = 0.01f) {
    for (int i = 0; i < frames; ++i) engine_->GetLoop().Step(dt);
  }

  // Steps frames a millisecond of real time apart, so the socket runtime's thread gets its turn between.
  void StepSlowly(int frames, float dt = 0.01f) {
    for (int i = 0; i < frames; ++i) {
      Step(1, dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Steps frames (a millisecond of real time apart) until pred holds; false after `seconds` of real time.
  bool StepUntil(const std::function<bool()>& pred, double seconds = 10, float dt = 0.01f) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Step(1, dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // A client whose callback records into `log`.
  std::shared_ptr<SocketClient> MakeClient(std::vector<Delivery>& log) {
    auto client = SocketClient::Create();
    client->SetOnSocketCallback([&log](int32_t code, const ClusterResponsePtr& r) {
      if (r) {
        log.push_back({code, r->GetCommand(), r->GetRequestId(), r->GetContent()});
      } else {
        log.push_back({code, "", 0, ""});
      }
    });
    return client;
  }

  static std::vector<int32_t> Codes(const std::vector<Delivery>& log) {
    std::vector<int32_t> codes;
    for (const auto& d : log) codes.push_back(d.code);
    return codes;
  }

  bool Logged(const std::string& text) const {
    for (const auto& line : capture_.Lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Connects `client` to the server and steps until the 101 arrives.
  bool ConnectTo(SocketClient& client, std::vector<Delivery>& log, uint16_t port, const std::string& host = "127.0.0.1") {
    const std::size_t before = log.size();
    client.Connect(host, port);
    return StepUntil([&] { return log.size() > before; }) && log.back().code == Protocal::Connect;
  }

  corvane_test::TempDir root_{"socket-session"};
  corvane_test::LogCapture capture_{CorvaneFramework::Log::DEBUG};
  std::unique_ptr<engine::Engine> engine_;
  NetworkManager* network_ = nullptr;
  NativeManager* native_ = nullptr;
};

}  // namespace CorvaneFramework::testing
