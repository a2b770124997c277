// Shared fixtures of the engine tests: an Engine per test, a component that records its hooks and one that
// takes native messages.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/engine.h"

namespace engine::testing {

// One engine per test, with the console collected.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : engine_(std::make_unique<Engine>(Config())) {
    engine_->GetConsole().Subscribe([this](const ConsoleMessage& m) { messages_.push_back(m); });
  }
  static EngineConfig Config() {
    EngineConfig c;
    c.paths = {};
    c.persistentSettings = false;
    return c;
  }
  void Step(int frames = 1, float dt = 0.02f) {
    for (int i = 0; i < frames; ++i) engine_->GetLoop().Step(dt);
  }
  int Count(MessageType type) const {
    int n = 0;
    for (auto& m : messages_) n += m.type == type;
    return n;
  }
  std::vector<std::string> Texts(MessageType type) const {
    std::vector<std::string> out;
    for (auto& m : messages_) {
      if (m.type == type) out.push_back(m.text);
    }
    return out;
  }

  // Declared before the engine: its teardown hooks still write to them.
  std::vector<std::string> log;
  std::vector<ConsoleMessage> messages_;
  std::unique_ptr<Engine> engine_;
};

// Appends "<name>.<Hook>" to a shared log for every hook; optional actions run inside hooks.
class Recorder : public Component {
 public:
  Recorder(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  Recorder(const Recorder&) = default;

  std::function<void(Recorder&)> onCreate, onEnable, onStart, onUpdate, onLateUpdate, onFixedUpdate,
      onDisable, onDestroy;
  std::string setting;  // copied by Clone

 protected:
  void OnCreate() override { Hit("OnCreate", onCreate); }
  void OnEnable() override { Hit("OnEnable", onEnable); }
  void OnStart() override { Hit("OnStart", onStart); }
  void OnUpdate() override { Hit("OnUpdate", onUpdate); }
  void OnFixedUpdate() override { Hit("OnFixedUpdate", onFixedUpdate); }
  void OnLateUpdate() override { Hit("OnLateUpdate", onLateUpdate); }
  void OnDisable() override { Hit("OnDisable", onDisable); }
  void OnDestroy() override { Hit("OnDestroy", onDestroy); }
  std::unique_ptr<Component> Clone() const override { return CloneAs<Recorder>(); }

 private:
  void Hit(const char* hook, const std::function<void(Recorder&)>& action) {
    if (log_) log_->push_back(name_ + "." + hook);
    if (action) action(*this);
  }
  std::vector<std::string>* log_;
  std::string name_;
};

// Keeps the text of every "HandleNativeMessage" sent to its object by name, and takes no other message.
class MessageTaker : public Component {
 public:
  std::vector<std::string> got;

 protected:
  bool OnMessage(std::string_view name, const MessageArg& arg) override {
    if (name != "HandleNativeMessage") return false;
    got.push_back(std::get<std::string>(arg));
    return true;
  }
};

}  // namespace engine::testing
