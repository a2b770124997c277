#pragma once

namespace bridge {
class Binder;
}  // namespace bridge

namespace CorvaneFramework {

// The script-visible classes of the socket sessions: CorvaneFramework.SocketClient (constructible) and
// the socket members of CorvaneFramework.NetworkManager. The HTTP members of the network manager are
// registered with the HTTP classes, on the same class.
void RegisterSessionBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
