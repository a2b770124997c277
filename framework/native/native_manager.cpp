/*
 * Carries messages between the game and the Android host activity. The manager's outgoing calls go
 * through CallHost, which turns an exception into a logged error and no value; off Android they
 * are skipped. Incoming JSON reaches HandleNativeMessage, which raises application-state events or
 * passes the text to the script's native handler. Subscribers sit in a shared list that is copied,
 * changed and replaced under subscribersLock_, so events are raised from a snapshot without
 * holding the lock. OnCreate sends the init message, then subscribes the manager's own forwarder
 * to appStateCallFunc.
 */
#include "framework/native/native_manager.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/host/host.h"
#include "framework/core/manager_name.h"
#include "framework/log/log.h"

namespace CorvaneFramework {

namespace {

// Joins the arguments for the error log. One that is not text adds only its separator, so "a",
// true, "b" gives "a, , b".
std::string ArgsText(const std::vector<engine::host::HostValue>& args) {
  std::string text;
  for (const auto& arg : args) {
    if (!text.empty()) text += ", ";
    if (auto* s = std::get_if<std::string>(&arg)) text += *s;
  }
  return text;
}

}  // namespace

engine::host::HostValue HostActivityObject::Call(const std::string& method,
                                                 const std::vector<engine::host::HostValue>& args) const {
  // Looked up at each call because the object stores no engine. If a script still holds the object
  // when there is no engine, the call gives an empty value.
  engine::Engine* engine = engine::Engine::CurrentOrNull();
  if (!engine) return {};
  return engine::host::GetHost(*engine).Activity().Call(method, args);
}

std::string NativeManager::InitMessage() {
  // ordered_json keeps the order of insertion, where plain json would sort the keys.
  nlohmann::ordered_json message;
  message["action"] = "init";
  message["gameObjectName"] = ManagerName::Game;
  // The same name OnMessage compares with, so the two have to change together.
  message["functionName"] = "HandleNativeMessage";
  message["host"] = ReachabilityProbeHost;
  return message.dump();
}

void NativeManager::OnCreate() {
  const std::string data = InitMessage();
  Log::infoFormat("init native manager, data:{0}", data);
  callNative(data);
  // The forwarder looks up appStateCallFunc at each event, so SetAppStateCallFunc can swap the
  // function without touching the list. It counts as a subscriber too: AppStateSubscriberCount
  // includes it.
  SubscribeAppState([this](const std::string& eventName) { OnAppStateReceived(eventName); });
}

bool NativeManager::OnAndroid() {
  return GetEngine().GetApplication().IsAndroid();
}

std::optional<std::string> NativeManager::CallHost(const char* method,
                                                   const std::vector<engine::host::HostValue>& args) {
  try {
    return engine::host::GetHost(GetEngine()).Activity().CallText(method, args);
  } catch (const std::exception& e) {
    Log::errorFormat("call android error, methodName:{0}, args:{1}", e, method, ArgsText(args));
    // Callers cannot tell a failed call from a null answer by the result; only the log shows the
    // difference.
    return std::nullopt;
  }
}

void NativeManager::callNative(const std::string& data) {
  if (OnAndroid()) CallHost("callNativeMethod", {data});
}

std::optional<std::string> NativeManager::callNativeWithReturn(const std::string& data) {
  // An empty text off Android, so that no value is left to mean a failed call or a null answer.
  if (!OnAndroid()) return std::string();
  return CallHost("callNativeMethodWithReturn", {data});
}

// Asks the host once and then answers from the slot. An empty text counts as an answer and is
// kept. Off Android the slot stays unset and the result is no value.
std::optional<std::string> NativeManager::Cached(std::optional<std::string>& slot, const char* method) {
  if (slot) return slot;
  if (!OnAndroid()) return std::nullopt;
  // A null answer is not kept, so the host is asked again next time.
  slot = CallHost(method);
  return slot;
}

std::optional<std::string> NativeManager::DeviceId() {
  return Cached(deviceId, "getDeviceId");
}
std::optional<std::string> NativeManager::AstId() {
  return Cached(astId, "getAstId");
}
std::optional<std::string> NativeManager::CustomId() {
  return Cached(customId, "getCustomId");
}
std::optional<std::string> NativeManager::DeviceInfo() {
  return Cached(deviceInfo, "getDeviceInfo");
}

std::optional<std::string> NativeManager::DeviceSSID() {
  if (!OnAndroid()) return std::string();
  // Asked anew each time, unlike the cached ids, since the network can change while the
  // application runs.
  return CallHost("getDeviceSSID");
}

std::optional<std::string> NativeManager::NetworkName() {
  if (!OnAndroid()) return std::string("unknow");
  return CallHost("getNetworkName");
}

std::string NativeManager::GetIPv6(const std::string& host, const std::string& /*port*/) {
  // Makes no lookup and ignores the port: "game" gives "game&&ipv4".
  return host + "&&ipv4";
}

void NativeManager::SetAppStateCallFunc(bridge::LuaFunction func) {
  // The manager disposes of the function it holds before taking the new one, so the caller should
  // not count on the old one afterwards.
  appStateCallFunc.Dispose();
  appStateCallFunc = std::move(func);
}

void NativeManager::SetNativeCallFunc(bridge::LuaFunction func) {
  nativeCallFunc.Dispose();
  nativeCallFunc = std::move(func);
}

std::shared_ptr<HostActivityObject> NativeManager::GetAndroidJavaObject() {
  if (!OnAndroid()) return nullptr;
  return std::make_shared<HostActivityObject>();
}

bool NativeManager::OnMessage(std::string_view name, const engine::MessageArg& arg) {
  // False reports the message as not handled here.
  if (name != "HandleNativeMessage") return false;
  const std::string* text = std::get_if<std::string>(&arg);
  if (!text) throw std::invalid_argument("HandleNativeMessage failed: the message is not a text");
  HandleNativeMessage(*text);
  return true;
}

void NativeManager::HandleNativeMessage(const std::string& data) {
  Log::infoFormat("native message data {0}", data);
  // The last argument turns parse exceptions off, so broken text gives a discarded value. The test
  // below then reports broken JSON and valid JSON such as [1] with the same exception.
  const nlohmann::json message = nlohmann::json::parse(data, nullptr, false);
  if (message.is_discarded() || !message.is_object()) {
    throw std::invalid_argument("HandleNativeMessage failed for '" + data + "': not a JSON object");
  }
  auto action = message.find("action");
  if (action == message.end() || !action->is_string()) {
    throw std::invalid_argument("HandleNativeMessage failed for '" + data + "': no string \"action\"");
  }
  const std::string& name = action->get_ref<const std::string&>();
  if (name == "onPause") {
    // One host callback becomes two events, and its counterpart onResume raises the opposite pair
    // in mirrored order. The snapshot's subscribers get the first event before the second is
    // raised.
    RaiseAll({"resignActive", "enterBackground"});
  } else if (name == "onResume") {
    RaiseAll({"enterForeground", "becomeActive"});
  } else if (name == "becomeActive" || name == "resignActive" || name == "enterForeground" ||
             name == "enterBackground" || name == "networkChanged" || name == "batteryChanged" ||
             name == "memoryWarning") {
    RaiseAll({name.c_str()});
  } else if (name == "focusChanged") {
    // Nothing: focus is the engine's business.
  } else if (nativeCallFunc.IsAlive()) {
    // A copy: the handler may replace itself while it runs.
    bridge::LuaFunction handler = nativeCallFunc;
    // Passes the whole JSON text and not just the action, so the script can read the other fields.
    handler.Call(data);
  }
}

NativeManager::SubscriptionId NativeManager::Subscribe(AppStateHandler handler, bridge::LuaFunction func) {
  std::lock_guard lock(subscribersLock_);
  // The change is made on a copy, which then replaces the list. A snapshot that RaiseAll is
  // walking stays as it was.
  auto next = std::make_shared<HandlerList>(*AppStateReceived);
  const SubscriptionId id = nextId_++;
  next->push_back({id, std::move(handler), std::move(func)});
  AppStateReceived = std::move(next);
  return id;
}

NativeManager::SubscriptionId NativeManager::SubscribeAppState(AppStateHandler handler) {
  return Subscribe(std::move(handler), {});
}

NativeManager::SubscriptionId NativeManager::SubscribeAppState(bridge::LuaFunction func) {
  // The empty handler marks a Lua subscriber: RaiseTo and the removal by function both test it.
  return Subscribe(nullptr, std::move(func));
}

bool NativeManager::UnsubscribeAppState(SubscriptionId id) {
  std::lock_guard lock(subscribersLock_);
  auto next = std::make_shared<HandlerList>(*AppStateReceived);
  auto found = std::find_if(next->begin(), next->end(), [&](const Subscriber& s) { return s.id == id; });
  if (found == next->end()) return false;
  next->erase(found);
  AppStateReceived = std::move(next);
  return true;
}

bool NativeManager::UnsubscribeAppState(const bridge::LuaFunction& func) {
  std::lock_guard lock(subscribersLock_);
  auto next = std::make_shared<HandlerList>(*AppStateReceived);
  // Searches from the back, so the latest of several equal subscriptions goes first: removing f
  // from f, g, f leaves f, g.
  for (auto it = next->rbegin(); it != next->rend(); ++it) {
    if (!it->handler && it->function == func) {
      // The base() of a reverse iterator points one past its element, so the iterator is advanced
      // by one to erase the element itself.
      next->erase(std::next(it).base());
      AppStateReceived = std::move(next);
      return true;
    }
  }
  return false;
}

void NativeManager::RaiseTo(const HandlerList& handlers, const std::string& eventName, std::exception_ptr& first) {
  for (const Subscriber& s : handlers) {
    try {
      if (s.handler) {
        s.handler(eventName);
      } else {
        s.function.Call(eventName);
      }
    } catch (...) {
      // A throwing subscriber does not stop the rest. The first exception is kept and later ones
      // are dropped.
      if (!first) first = std::current_exception();
    }
  }
}

void NativeManager::RaiseAll(std::initializer_list<const char*> events) {
  std::exception_ptr first;
  for (const char* eventName : events) {
    std::shared_ptr<const HandlerList> handlers;
    {
      // Held only while the pointer is copied, so a handler can subscribe or unsubscribe during
      // the call without waiting on this lock. The snapshot is taken per event: one added during
      // "resignActive" already gets "enterBackground", and one removed during an event may still
      // receive that event.
      std::lock_guard lock(subscribersLock_);
      handlers = AppStateReceived;
    }
    RaiseTo(*handlers, eventName, first);
  }
  // Thrown only after all the events have been delivered, so a failure in the first does not hold
  // back the second.
  if (first) std::rethrow_exception(first);
}

void NativeManager::RaiseAppState(const std::string& eventName) {
  RaiseAll({eventName.c_str()});
}

std::size_t NativeManager::AppStateSubscriberCount() const {
  std::lock_guard lock(subscribersLock_);
  return AppStateReceived->size();
}

void NativeManager::OnAppStateReceived(const std::string& eventName) {
  if (!appStateCallFunc.IsAlive()) return;
  // Called through a copy, since the function may call SetAppStateCallFunc and so replace the
  // member while it runs.
  bridge::LuaFunction handler = appStateCallFunc;
  handler.Call(eventName);
}

}  // namespace CorvaneFramework
