#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// The script-visible classes of the application core's boot side: Base, Manager, View, AppConst,
// CorvaneUtil, GameManager (with its frame-rate panel) and SoundManager (with the clips it hands out).
// The Engine types must be registered with the same state as well, since these derive from them.
void RegisterBootBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
