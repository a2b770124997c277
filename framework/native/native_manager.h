#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/lua_function.h"
#include "engine/host/host_activity.h"
#include "framework/core/corvane_manager.h"

namespace engine {
class Engine;
}

namespace CorvaneFramework {

// The host activity as scripts get it: an opaque object that finds the activity of the running engine at
// every call, so it never outlives what it points at.
class HostActivityObject {
 public:
  // Null when no engine runs or the host has no such method.
  engine::host::HostValue Call(const std::string& method, const std::vector<engine::host::HostValue>& args) const;
};

// Talks to the host activity. At creation it tells the host where to deliver its messages (the scene
// object "GameManager", method "HandleNativeMessage") and subscribes its own application-state handler.
class NativeManager : public CorvaneManager {
 public:
  using AppStateHandler = std::function<void(const std::string&)>;
  using SubscriptionId = std::uint64_t;

  // The host name the native side probes to tell whether the network is reachable.
  static constexpr const char* ReachabilityProbeHost = "example.com";

  // On Android, calls the host's "callNativeMethod" with data; a failing call is logged.
  void callNative(const std::string& data);
  // The host's answer on Android (null when the call failed or the host answered null); "" elsewhere.
  std::optional<std::string> callNativeWithReturn(const std::string& data);

  // Cached once the host gave a non-null answer; null off Android.
  std::optional<std::string> DeviceId();
  std::optional<std::string> AstId();
  std::optional<std::string> CustomId();
  std::optional<std::string> DeviceInfo();
  // Asked every time: "" / "unknow" off Android.
  std::optional<std::string> DeviceSSID();
  std::optional<std::string> NetworkName();
  static std::string GetIPv6(const std::string& host, const std::string& port);

  // Scripts' handlers; an unset function removes one, and the old function is released.
  void SetAppStateCallFunc(bridge::LuaFunction func);
  void SetNativeCallFunc(bridge::LuaFunction func);
  // The host activity (null off Android).
  std::shared_ptr<HostActivityObject> GetAndroidJavaObject();

  // The host's messages. Text that is not a JSON object with a string "action" is refused with
  // std::invalid_argument and nothing is dispatched.
  void HandleNativeMessage(const std::string& data);

  // Subscribers of application-state event names, called in subscription order. Any thread may
  // subscribe: the list is replaced, never changed in place, so a running raise is not disturbed.
  SubscriptionId SubscribeAppState(AppStateHandler handler);
  // Script subscribers, told apart by their function; adding the same function twice subscribes it twice
  // and removing it removes the last one added.
  SubscriptionId SubscribeAppState(bridge::LuaFunction func);
  bool UnsubscribeAppState(SubscriptionId id);
  bool UnsubscribeAppState(const bridge::LuaFunction& func);
  // Every subscriber hears the event, even after one of them failed; the first failure is then rethrown.
  void RaiseAppState(const std::string& eventName);
  std::size_t AppStateSubscriberCount() const;

  // The initialisation message sent at creation.
  static std::string InitMessage();

 protected:
  void OnCreate() override;
  bool OnMessage(std::string_view name, const engine::MessageArg& arg) override;

 private:
  struct Subscriber {
    SubscriptionId id;
    AppStateHandler handler;
    bridge::LuaFunction function;  // set for script subscribers
  };
  using HandlerList = std::vector<Subscriber>;

  // Adds a subscriber: a native handler, or a script function with no handler.
  SubscriptionId Subscribe(AppStateHandler handler, bridge::LuaFunction func);

  // The forwarding handler subscribed at creation.
  void OnAppStateReceived(const std::string& eventName);
  // Raises each event in turn to every subscriber, then rethrows the first failure.
  void RaiseAll(std::initializer_list<const char*> events);
  void RaiseTo(const HandlerList& handlers, const std::string& eventName, std::exception_ptr& first);
  bool OnAndroid();
  std::optional<std::string> CallHost(const char* method, const std::vector<engine::host::HostValue>& args = {});
  std::optional<std::string> Cached(std::optional<std::string>& slot, const char* method);

  mutable std::mutex subscribersLock_;
  std::shared_ptr<const HandlerList> AppStateReceived = std::make_shared<HandlerList>();
  SubscriptionId nextId_ = 1;

  bridge::LuaFunction appStateCallFunc;
  bridge::LuaFunction nativeCallFunc;
  std::optional<std::string> deviceId, astId, customId, deviceInfo;
};

}  // namespace CorvaneFramework
