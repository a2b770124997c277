#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {
// HotUpdateCheckSumTask (constructible by scripts) and HotUpdateUtil.
void RegisterUpdateBindings(bridge::Binder& binder);
}  // namespace CorvaneFramework
