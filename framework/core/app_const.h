#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "corvane_build_settings.h"

namespace CorvaneFramework {

class ByteBufPool;

// Framework constants. LogConsole (and, with the byte buffers, the shared buffer pool) are the only values
// that change at run time.
class AppConst {
 public:
  static constexpr bool ExampleMode = true;
  static constexpr bool UpdateMode = false;
  static constexpr bool LuaByteMode = true;
  static constexpr bool LuaBundleMode = false;
  // Seed of the script key; a build setting shared with the script packer.
  static constexpr int LuaAesBaseNum = corvane::build::kLuaAesBaseNum;
  static constexpr int MaxAsyncLoadNum = 4;
  static constexpr int MaxAsyncUnloadNum = 4;
  static constexpr bool AssetBundleMode = true;
  static constexpr bool DebugMode = false;
  static constexpr bool LuaEncryptMode = true;

  static constexpr const char* ResourcesPath = "Assets/Res/";
  static constexpr const char* LuaPath = "Assets/Lua/";
  static constexpr const char* ABOutputPath = "Assets/StreamingAssets";
  // Bundle names in the manifest carry this extension; the bundle builder writes the same one.
  static constexpr const char* ABExtName = ".bundle";
  static constexpr int TimerInterval = 1;
  static constexpr int GameFrameRate = 60;
  static constexpr const char* FrameworkName = "CorvaneFramework";
  static constexpr const char* AppName = "ZOLK";
  static constexpr const char* LuaTempDir = "LuaTemp/";
  static constexpr const char* AppPrefix = "ZOLK_";
  static constexpr const char* ExtName = ABExtName;
  static constexpr const char* AssetDir = "StreamingAssets";
  // Source folder of the sound middleware's banks; kept for scripts, nothing here reads it.
  static constexpr const char* SoundBankPath = "Assets/SoundBanks/";
  static constexpr int BUFF_SIZE = 4096;
  static constexpr int MAX_BUFF_SIZE = 65536;

  // Initial value of the logger's console switch; scripts may change it.
  static inline std::atomic<bool> LogConsole{false};

  static std::string LuaStaticDataPath() { return "Assets/Lua/Data/Excel/"; }
  // The engine's application data path.
  static std::string DataPath();
  static std::string FrameworkRoot();

  // The process-wide byte buffer pool (buffers of 4096 bytes growing to the largest int32, one made in
  // advance, at most 10 idle). Defined with the socket library, so callers link framework_network_socket.
  static std::shared_ptr<CorvaneFramework::ByteBufPool> ByteBufPool();
  static void ByteBufPool(std::shared_ptr<CorvaneFramework::ByteBufPool> pool);
};

}  // namespace CorvaneFramework
