#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// The script-visible classes of the file utilities and the codecs.
void RegisterIoBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
