/*
 * Ties the start-up command to its name and, when executed, builds the managers one after another.
 * Registration runs once while static objects are initialised and again from Main::OnCreate; it
 * also hands over the script bindings that the Lua manager's state needs. Execution finishes the
 * list with the game manager, whose creation sets resource initialisation and then the Lua start
 * in motion.
 */
#include "framework/core/boot/start_up_command.h"

#include "engine/core/engine.h"
#include "engine/tween/tweens.h"

#include "framework/core/boot/boot_bindings.h"
#include "framework/core/boot/game_manager.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "framework/core/multi_thread_manager.h"
#include "framework/core/sound_manager.h"
#include "framework/core/timer_manager.h"
#include "framework/core/update_manager.h"
#include "framework/lua/lua_manager.h"
#include "framework/lua/script_bindings.h"
#include "framework/native/native_bindings.h"
#include "framework/native/native_manager.h"
#include "framework/network/socket/network_manager.h"
#include "framework/network/socket/session_bindings.h"
#include "framework/network/socket/socket_bindings.h"
#include "framework/resource/pool/manager/object_pool_manager.h"
#include "framework/resource/resource_manager.h"
#include "framework/resource/scene_manager.h"

namespace CorvaneFramework {

namespace {
// Any program that links this command can start up, whoever first touches the facade.
const bool kRegistered = (StartUpCommand::Register(), true);
}  // namespace

void StartUpCommand::Register() {
  (void)kRegistered;
  // Stores a factory, so no command is constructed here; a repeated call replaces the entry with
  // an equivalent one.
  CommandType::RegisterNamed(CorvaneAppFacade::StartUpCommandTypeName, CommandType::Of<StartUpCommand>());
  // Before the Lua manager builds its state, which happens during this command.
  AddScriptBindings(&RegisterBootBindings, "framework/core/boot");
  AddScriptBindings(&RegisterSocketBindings, "framework/network/socket");
  AddScriptBindings(&RegisterSessionBindings, "framework/network/socket");
  AddScriptBindings(&RegisterNativeBindings, "framework/native");
}

void StartUpCommand::Execute(IMessage& /*message*/) {
  CorvaneAppFacade& facade = CorvaneAppFacade::Instance();
  facade.AddManager<ObjectPoolManager>(ManagerName::ObjectPool);
  facade.AddManager<MultiThreadManager>(ManagerName::MultiThread);
  facade.AddManager<UpdateManager>(ManagerName::Update);
  // Builds its state from the bindings added in Register, so those have to be in place by now.
  facade.AddManager<LuaManager>(ManagerName::Lua);
  facade.AddManager<SoundManager>(ManagerName::Sound);
  facade.AddManager<TimerManager>(ManagerName::Timer);
  facade.AddManager<NetworkManager>(ManagerName::Network);
  facade.AddManager<ResourceManager>(ManagerName::Resource);
  facade.AddManager<SceneManager>(ManagerName::Scene);
  facade.AddManager<NativeManager>(ManagerName::Native);
  // Stays behind the resource manager, because its creation reaches InitRes, which throws when
  // that manager is not registered. Lua itself starts no earlier than an end of frame, when this
  // list is complete.
  facade.AddManager<GameManager>(ManagerName::Game);
  // No recycling of finished tweens, safe mode on, errors only on the console.
  engine::Tweens::Of(engine::Engine::Current()).Configure(false, true, engine::TweenLogLevel::kErrors);
}

}  // namespace CorvaneFramework
