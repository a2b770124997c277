#pragma once

namespace bridge {
class Binder;
}  // namespace bridge

namespace CorvaneFramework {

// The script-visible classes of the socket layer: the four frame classes under
// CorvaneFramework.Network.{Cluster,Standard}, and the byte-order reader they decode from under Engine.IO.
void RegisterSocketBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
