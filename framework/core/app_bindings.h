#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// The script-visible classes of the application core's shared pieces: Base, Manager, View, AppConst,
// CorvaneUtil, SoundManager with the audio clips it hands out, and the frame-rate panel. The Engine types
// must be registered with the same state, since these derive from them.
void RegisterAppBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
