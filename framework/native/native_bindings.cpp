/*
 * Exposes the native manager to Lua as three classes: the manager, the host activity object and a
 * small event object for application-state subscriptions. The event object holds no subscribers
 * itself; adding, removing and counting act on the list of the manager it refers to. Reading
 * AppStateReceived makes a new event object, and writing it accepts only an event of the same
 * manager, which lets `ev = ev + f` work without replacing the list.
 */
#include "framework/native/native_bindings.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "bridge/binder.h"
#include "engine/core/handle.h"
#include "framework/core/corvane_manager.h"
#include "framework/native/native_manager.h"

namespace CorvaneFramework {

namespace {

// NativeManager.AppStateReceived as scripts see it: an event they can add their functions to and remove
// them from (ev:Add(f), ev:Remove(f), or ev = ev + f / ev - f), never a list they could replace and so
// drop the manager's own forwarding handler.
class AppStateEvent {
 public:
  explicit AppStateEvent(NativeManager& manager) : manager_(&manager) {}
  NativeManager& Manager() const {
    NativeManager* manager = manager_.Get();
    if (!manager) throw std::runtime_error("AppStateReceived failed: the native manager was destroyed");
    return *manager;
  }
  // Compares the managers and not the event objects, because two reads of the property give two
  // different objects for one manager.
  bool SameAs(const AppStateEvent& other) const { return manager_.Get() == other.manager_.Get(); }

 private:
  // A handle and not a plain pointer, because a script can keep the event after the manager is
  // destroyed. Get() then gives null and Manager() throws an error the script can see.
  engine::Handle<NativeManager> manager_;
};

using EventPtr = std::shared_ptr<AppStateEvent>;

}  // namespace

void RegisterNativeBindings(bridge::Binder& binder) {
  binder.Class<AppStateEvent>("CorvaneFramework.NativeManager.AppStateEvent")
      .Method("Add", [](AppStateEvent& ev,
                        bridge::LuaFunction func) { ev.Manager().SubscribeAppState(std::move(func)); })
      .Method("Remove", [](AppStateEvent& ev,
                           const bridge::LuaFunction& func) { return ev.Manager().UnsubscribeAppState(func); })
      .Property("Count", [](const AppStateEvent& ev) { return static_cast<int>(ev.Manager().AppStateSubscriberCount()); })
      .Operator("__add",
                [](EventPtr ev, bridge::LuaFunction func) {
                  // The function is subscribed as soon as the + is evaluated, even if the script
                  // drops the result. Returning the same event gives the assignment in `ev = ev +
                  // f` something its setter accepts.
                  ev->Manager().SubscribeAppState(std::move(func));
                  return ev;
                })
      .Operator("__sub", [](EventPtr ev, const bridge::LuaFunction& func) {
        // The result is dropped, so subtracting a function that was not subscribed passes
        // silently, whereas the Remove method returns false for it.
        ev->Manager().UnsubscribeAppState(func);
        return ev;
      });

  // CallString and Call each come in two forms, without an argument and with one text. They go
  // straight to HostActivityObject::Call, so an exception from the host is not caught and logged
  // here, as it is in the manager's CallHost.
  binder.Class<HostActivityObject>("CorvaneFramework.NativeManager.HostActivity")
      .Method("CallString", [](const HostActivityObject& activity, const std::string& method) {
        engine::host::HostValue v = activity.Call(method, {});
        // An answer of another type becomes no value, which keeps it apart from an empty text.
        const std::string* text = std::get_if<std::string>(&v);
        return text ? std::optional<std::string>(*text) : std::nullopt;
      })
      .Method("CallString", [](const HostActivityObject& activity, const std::string& method, const std::string& arg) {
        engine::host::HostValue v = activity.Call(method, {arg});
        const std::string* text = std::get_if<std::string>(&v);
        return text ? std::optional<std::string>(*text) : std::nullopt;
      })
      .Method("Call", [](const HostActivityObject& activity, const std::string& method) { activity.Call(method, {}); })
      .Method("Call", [](const HostActivityObject& activity, const std::string& method, const std::string& arg) {
        // The host's answer is discarded; scripts that need it use CallString.
        activity.Call(method, {arg});
      });

  // GetIPv6 is static, so its lambda takes the manager and ignores it, which lets scripts call it
  // on the manager like the other methods. The device and network properties have no setter, and
  // reading one may call the host. The two function setters take the Lua function by value and
  // move it on to the manager.
  binder.Class<NativeManager, CorvaneManager>("CorvaneFramework.NativeManager")
      .Method("GetIPv6", [](NativeManager&, const std::string& host,
                            const std::string& port) { return NativeManager::GetIPv6(host, port); })
      .Method("callNative", &NativeManager::callNative)
      .Method("callNativeWithReturn", &NativeManager::callNativeWithReturn)
      .Method("SetAppStateCallFunc",
              [](NativeManager& m, bridge::LuaFunction func) { m.SetAppStateCallFunc(std::move(func)); })
      .Method("SetNativeCallFunc",
              [](NativeManager& m, bridge::LuaFunction func) { m.SetNativeCallFunc(std::move(func)); })
      .Method("GetAndroidJavaObject", &NativeManager::GetAndroidJavaObject)
      // Reached by the engine's message-by-name hook too; scripts may hand it a message themselves.
      .Method("HandleNativeMessage", &NativeManager::HandleNativeMessage)
      .Property("DeviceId", [](NativeManager& m) { return m.DeviceId(); })
      .Property("AstId", [](NativeManager& m) { return m.AstId(); })
      .Property("CustomId", [](NativeManager& m) { return m.CustomId(); })
      .Property("DeviceSSID", [](NativeManager& m) { return m.DeviceSSID(); })
      .Property("NetworkName", [](NativeManager& m) { return m.NetworkName(); })
      .Property("DeviceInfo", [](NativeManager& m) { return m.DeviceInfo(); })
      .Property(
          "AppStateReceived", [](NativeManager& m) { return std::make_shared<AppStateEvent>(m); },
          [](NativeManager& m, EventPtr ev) {
            // `ev = ev + f` writes the same event back; any other value would replace the list.
            if (!ev || !ev->SameAs(AppStateEvent(m))) {
              // Reached for nil and for the event of another manager. An accepted write does
              // nothing more, since the + or - has already changed the list.
              throw std::invalid_argument("AppStateReceived failed: only functions can be added or removed");
            }
          });
}

}  // namespace CorvaneFramework
