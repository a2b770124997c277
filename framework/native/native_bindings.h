#pragma once

namespace bridge {
class Binder;
}  // namespace bridge

namespace CorvaneFramework {

// CorvaneFramework.NativeManager for scripts, with its application-state event, and the opaque host
// activity object GetAndroidJavaObject hands out.
void RegisterNativeBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
