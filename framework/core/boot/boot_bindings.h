#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// The script-visible classes of the boot: GameManager, with the core's shared pieces (AppConst, SoundManager,
// the managers' bases, ...). Added to every Lua state by StartUpCommand::Register.
void RegisterBootBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
