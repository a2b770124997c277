#include "framework/native/native_manager.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/host/host.h"
#include "framework/core/manager_name.h"
#include "framework/log/log.h"

namespace CorvaneFramework {

std::string NativeManager::InitMessage() {
  nlohmann::ordered_json message;
  message["action"] = "init";
  message["gameObjectName"] = ManagerName::Game;
  message["functionName"] = "HandleNativeMessage";
  message["host"] = ReachabilityProbeHost;
  return message.dump();
}

void NativeManager::OnCreate() {
  const std::string data = InitMessage();
  Log::infoFormat("init native manager, data:{0}", data);
  callNative(data);
  SubscribeAppState([this](const std::string& eventName) { OnAppStateReceived(eventName); });
}

void NativeManager::callNative(const std::string& data) {
  engine::Engine& engine = GetEngine();
  if (!engine.GetApplication().IsAndroid()) return;
  try {
    engine::host::GetHost(engine).Activity().Call("callNativeMethod", {data});
  } catch (const std::exception& e) {
    Log::errorFormat("call android error, methodName:{0}, args:{1}", e, "callNativeMethod", data);
  }
}

void NativeManager::SubscribeAppState(AppStateHandler handler) {
  std::lock_guard lock(subscribersLock_);
  auto next = std::make_shared<HandlerList>(*AppStateReceived);
  next->push_back(std::move(handler));
  AppStateReceived = std::move(next);
}

void NativeManager::RaiseAppState(const std::string& eventName) {
  std::shared_ptr<const HandlerList> handlers;
  {
    std::lock_guard lock(subscribersLock_);
    handlers = AppStateReceived;
  }
  for (const AppStateHandler& handler : *handlers) handler(eventName);
}

std::size_t NativeManager::AppStateSubscriberCount() const {
  std::lock_guard lock(subscribersLock_);
  return AppStateReceived->size();
}

void NativeManager::OnAppStateReceived(const std::string& /*eventName*/) {}

}  // namespace CorvaneFramework
