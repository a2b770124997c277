/*
 * Makes the framework's component bases, application constants, utilities, statistics panel and
 * sound classes usable from scripts. RegisterAppBindings runs the four groups in order, with the
 * bases first: SoundManager is bound as a Manager, and Manager as a Base, so each base is bound
 * before the class that names it. Plain member functions are bound directly, while lambdas adapt
 * the calls whose C++ form differs from what a script passes or reads.
 */
#include "framework/core/app_bindings.h"

#include <memory>
#include <string>

#include "bridge/binder.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"
#include "framework/core/app_const.h"
#include "framework/core/base.h"
#include "framework/core/corvane_util.h"
#include "framework/core/message.h"
#include "framework/core/sound_manager.h"
#include "framework/core/statistics_panel.h"
#include "framework/network/socket/byte_buf_pool.h"

namespace CorvaneFramework {

namespace {

void RegisterBases(bridge::Binder& binder) {
  binder.Class<Base, engine::Component>("Base");
  binder.Class<Manager, Base>("Manager");
  // Scripts hand a view a message by name; the body and type stay empty.
  binder.Class<View, Base>("View").Method("OnMessage", [](View& view, const std::string& name) {
    // The message lives only for this call, so a view must not keep a pointer or reference to it
    // after OnMessage returns.
    Message message(name);
    view.OnMessage(message);
  });
}

void RegisterAppConst(bridge::Binder& binder) {
  // Makes a getter that holds the pointer and builds a new string on each read. The characters
  // must therefore outlive the binding, and the pointer is the one seen at registration.
  // Properties made this way get no setter, so scripts can only read them. The path properties
  // further down call their function on every read instead.
  auto text = [](const char* value) { return [value]() { return std::string(value); }; };
  binder.Class<AppConst>("CorvaneFramework.AppConst")
      .Constructor<>()
      .StaticProperty(
          "LogConsole", []() { return AppConst::LogConsole.load(); },
          [](bool on) { AppConst::LogConsole.store(on); })
      .StaticProperty("ResourcesPath", text(AppConst::ResourcesPath))
      .StaticProperty("LuaPath", text(AppConst::LuaPath))
      .StaticProperty("ABOutputPath", text(AppConst::ABOutputPath))
      .StaticProperty("ABExtName", text(AppConst::ABExtName))
      .StaticProperty("FrameworkName", text(AppConst::FrameworkName))
      .StaticProperty("AppName", text(AppConst::AppName))
      .StaticProperty("LuaTempDir", text(AppConst::LuaTempDir))
      .StaticProperty("AppPrefix", text(AppConst::AppPrefix))
      .StaticProperty("ExtName", text(AppConst::ExtName))
      .StaticProperty("AssetDir", text(AppConst::AssetDir))
      .StaticProperty("SoundBankPath", text(AppConst::SoundBankPath))
      .StaticProperty("LuaStaticDataPath", []() { return AppConst::LuaStaticDataPath(); })
      .StaticProperty("FrameworkRoot", []() { return AppConst::FrameworkRoot(); })
      .StaticProperty("DataPath", []() { return AppConst::DataPath(); })
      // The pool is opaque to scripts (registered with the socket classes): they may only read it and set
      // it back.
      .StaticProperty(
          "ByteBufPool", []() { return AppConst::ByteBufPool(); },
          [](std::shared_ptr<ByteBufPool> pool) { AppConst::ByteBufPool(std::move(pool)); });
}

void RegisterUtilities(bridge::Binder& binder) {
  // GetDate and GetPlatformFlag are bound as functions of the class, wrapped in lambdas that call
  // the static members, so no instance is involved.
  binder.Class<CorvaneUtil>("CorvaneFramework.CorvaneUtil")
      .Constructor<>()
      .Function("GetDate", [](const std::string& format) { return CorvaneUtil::GetDate(format); })
      .Function("GetPlatformFlag", []() { return CorvaneUtil::GetPlatformFlag(); });

  binder.Class<StatisticsPanel, engine::Component>("StatisticsPanel")
      .Method("GetFPS", &StatisticsPanel::GetFPS)
      .Method("SetFPSVisible", &StatisticsPanel::SetFPSVisible);
}

void RegisterSound(bridge::Binder& binder) {
  // Both properties have a getter only: a script can ask a clip for its name and length but cannot
  // change them.
  binder.Class<engine::AudioClip, engine::Object>("Engine.AudioClip")
      .Property("name", [](const engine::AudioClip& clip) { return clip.Name(); })
      .Property("length", [](const engine::AudioClip& clip) { return clip.Length(); });

  // The script names repeat the C++ spelling, including the differing capitals of
  // "CanPlayBackSound" and "PlayBacksound", and scripts depend on them as written. Play goes
  // through a lambda that fixes the form scripts see, a clip and a position; the clip arrives as a
  // shared pointer and is moved on, so its ownership passes into the call without another count.
  binder.Class<SoundManager, Manager>("CorvaneFramework.SoundManager")
      .Method("LoadAudioClip", &SoundManager::LoadAudioClip)
      .Method("CanPlayBackSound", &SoundManager::CanPlayBackSound)
      .Method("PlayBacksound", &SoundManager::PlayBacksound)
      .Method("CanPlaySoundEffect", &SoundManager::CanPlaySoundEffect)
      .Method("Play", [](SoundManager& sound, std::shared_ptr<engine::AudioClip> clip,
                         const engine::Vector3& at) { sound.Play(std::move(clip), at); });
}

}  // namespace

void RegisterAppBindings(bridge::Binder& binder) {
  RegisterBases(binder);
  RegisterAppConst(binder);
  RegisterUtilities(binder);
  RegisterSound(binder);
}

}  // namespace CorvaneFramework
