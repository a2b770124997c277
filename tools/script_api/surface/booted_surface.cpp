#include "tools/script_api/surface/booted_surface.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "engine/core/engine.h"
#include "framework/core/boot/game_manager.h"
#include "framework/core/boot/start_up_command.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/facade.h"
#include "framework/core/manager_name.h"
#include "framework/core/noti_const.h"
#include "framework/io/file_utils.h"
#include "framework/lua/lua_manager.h"
#include "framework/update/version.h"
#include "tools/player/game_scenes.h"

namespace corvane_script_api {

struct BootedFramework::Scratch {
  Scratch() {
    path_ = std::filesystem::temp_directory_path() / ("corvane-script-api-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_ / "data");
    std::filesystem::create_directories(path_ / "persistent");
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

  std::filesystem::path path_;
};

namespace {

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|' || c == '_' || c == '*') out += '\\';
    out += c;
  }
  return out;
}
}  // namespace

bool IsEngineClass(const std::string& name) {
  return name == "Engine" || name.rfind("Engine.", 0) == 0;
}

BootedFramework::BootedFramework() : scratch_(std::make_unique<Scratch>()) {
  engine::EngineConfig config;
  config.paths.dataPath = scratch_->path() / "data";
  config.paths.packagedPath = scratch_->path() / "data";
  config.paths.persistentPath = scratch_->path() / "persistent";
  // The entry script the Lua host runs once it starts: nothing, the surface is what is wanted.
  std::ofstream(config.paths.packagedPath / CorvaneFramework::FileUtils::Md5Path("Main.lua", ".ast"))
      << "-- listing the script surface\n";
  engine_ = std::make_unique<engine::Engine>(config);
  RegisterGameScenes(*engine_);
  if (!engine_->GetScenes().Load("Start")) throw std::runtime_error("the start scene could not be loaded");
  // The boot component starts the game at 0.3 s of engine time; the Lua state is built during it.
  for (int frame = 0; frame < 40; ++frame) engine_->GetLoop().Step(0.016f);
  auto* lua = CorvaneFramework::CorvaneAppFacade::Instance().GetManager<CorvaneFramework::LuaManager>(
      CorvaneFramework::ManagerName::Lua);
  if (!lua || !lua->GetLuaState()) throw std::runtime_error("the boot did not build a Lua state");
  state_ = lua->GetLuaState();
}

BootedFramework::~BootedFramework() {
  using namespace CorvaneFramework;
  engine_.reset();
  // The process-wide framework state put back as a fresh process has it, so another boot can follow.
  Facade::ClearManagers();
  FileUtils::ResetState();
  Version::CLIENT_VERSION.reset();
  GameManager::initialize = false;
  StartUpCommand::Register();
  CorvaneAppFacade::Instance().RegisterCommand(NotiConst::START_UP,
                                               CommandType::Named(CorvaneAppFacade::StartUpCommandTypeName));
}

std::vector<bridge::ClassSurface> BootAndListSurface() {
  BootedFramework framework;
  return bridge::RegisteredClasses(framework.State());
}

std::string RenderMarkdown(const std::vector<bridge::ClassSurface>& classes) {
  std::ostringstream out;
  out << "# Script API\n\n"
      << "What game scripts can reach, listed from the classes the framework registers with its Lua state\n"
      << "at boot, in registration order. Generated: do not edit by hand; regenerate with\n"
      << "`./build/tools/script_api/corvane-script-api --output docs/script-api.md`.\n\n"
      << "The engine's own types (`Engine.*`) are the platform's and are not listed, nor are the members a\n"
      << "class inherits from them (such as `enabled`, `transform`, `sceneObject` on components): its bases\n"
      << "line names them. Functions and static properties are reached on the class table (`T.name`), methods\n"
      << "and other properties on objects (`obj:name()`, `obj.name`).\n";
  for (const bridge::ClassSurface& cls : classes) {
    if (IsEngineClass(cls.name)) continue;
    out << "\n## " << cls.name << "\n\n";
    out << "- from: " << (cls.source.empty() ? "(unlabelled)" : cls.source) << "\n";
    out << "- constructible by scripts: " << (cls.constructible ? "yes" : "no")
        << (cls.isStatic ? " (static class)" : "") << "\n";
    if (!cls.bases.empty()) {
      out << "- bases:";
      for (const std::string& base : cls.bases) out << " `" << base << "`";
      out << "\n";
    }
    bool table = false;
    std::vector<std::string> engineBases;
    for (const bridge::MemberSurface& member : cls.members) {
      if (member.declaredBy != cls.name && IsEngineClass(member.declaredBy)) continue;
      if (!table) {
        out << "\n| member | kind | declared by |\n|---|---|---|\n";
        table = true;
      }
      std::string kind = bridge::AccessText(member);
      if (member.kind == bridge::MemberSurface::Kind::kStaticProperty) kind = "static " + kind;
      if (member.overloads > 1) kind += " (" + std::to_string(member.overloads) + " overloads)";
      out << "| `" << member.name << "` | " << kind << " | "
          << (member.declaredBy == cls.name ? "" : Escape(member.declaredBy)) << " |\n";
    }
  }
  return out.str();
}

}  // namespace corvane_script_api
