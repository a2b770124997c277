#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/corvane_manager.h"

namespace CorvaneFramework {

// Talks to the host activity. At creation it tells the host where to deliver its messages (the scene
// object "GameManager", method "HandleNativeMessage") and subscribes its own application-state handler.
class NativeManager : public CorvaneManager {
 public:
  using AppStateHandler = std::function<void(const std::string&)>;

  // The host name the native side probes to tell whether the network is reachable.
  static constexpr const char* ReachabilityProbeHost = "example.com";

  // On Android, calls the host's "callNativeMethod" with data; a failing call is logged.
  void callNative(const std::string& data);

  // Subscribers of application-state event names, called in subscription order. Any thread may
  // subscribe: the list is replaced, never changed in place, so a running raise is not disturbed.
  void SubscribeAppState(AppStateHandler handler);
  void RaiseAppState(const std::string& eventName);
  std::size_t AppStateSubscriberCount() const;

  // The initialisation message sent at creation.
  static std::string InitMessage();

 protected:
  void OnCreate() override;

 private:
  using HandlerList = std::vector<AppStateHandler>;
  // Forwards an application-state event to the scripts' handler, once scripts can install one.
  void OnAppStateReceived(const std::string& eventName);

  mutable std::mutex subscribersLock_;
  std::shared_ptr<const HandlerList> AppStateReceived = std::make_shared<HandlerList>();
};

}  // namespace CorvaneFramework
