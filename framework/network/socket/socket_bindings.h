#pragma once

namespace bridge {
class Binder;
}  // namespace bridge

namespace CorvaneFramework {

// The script-visible classes of the socket layer: the four frame classes under
// CorvaneFramework.Network.{Cluster,Standard}, the byte-order reader they decode from under Engine.IO, and
// the buffer pool as an opaque type (the value of AppConst.ByteBufPool).
void RegisterSocketBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
