#pragma once

namespace CorvaneFramework {

// Registration keys of the managers. The timer manager is registered as "TimeManager"; "PanelManager" and
// "ThreadManager" are names without a manager, so looking them up yields null.
struct ManagerName {
  static constexpr const char* Lua = "LuaManager";
  static constexpr const char* Game = "GameManager";
  static constexpr const char* Timer = "TimeManager";
  static constexpr const char* Sound = "SoundManager";
  static constexpr const char* Panel = "PanelManager";
  static constexpr const char* Network = "NetworkManager";
  static constexpr const char* Resource = "ResourceManager";
  static constexpr const char* Thread = "ThreadManager";
  static constexpr const char* ObjectPool = "ObjectPoolManager";
  static constexpr const char* MultiThread = "MultiThreadManager";
  static constexpr const char* Scene = "SceneManager";
  static constexpr const char* Native = "NativeManager";
  static constexpr const char* Update = "UpdateManager";
};

}  // namespace CorvaneFramework
