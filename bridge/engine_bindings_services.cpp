/*
 * Exposes engine-wide services to scripts: time, application, screen, console and settings, and
 * replaces the global print. The bindings hold no state of their own. Each call looks up the
 * current engine and goes on to the service it needs, so they follow whichever engine is current
 * at that moment. Only print is written to work when there is no engine.
 */
#include <lua.hpp>
#include <string>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "engine/core/application.h"
#include "engine/core/console.h"
#include "engine/core/engine.h"
#include "engine/core/frame_time.h"
#include "engine/core/paths.h"
#include "engine/core/screen.h"
#include "engine/core/settings.h"

namespace bridge::detail {

namespace {
// Looked up at every call and not stored, so no binding keeps a reference to an engine that has
// since gone.
engine::Engine& Current() {
  return engine::Engine::Current();
}
engine::Time& Clock() {
  return Current().GetTime();
}

// print(...) as the standard one formats it, to the engine console (stdout when no engine runs).
int Print(lua_State* L) {
  // The arguments fill slots 1 to n, so tostring, pushed next, sits at n + 1. Those absolute
  // indexes stay valid while the string buffer puts its own values on top.
  const int n = lua_gettop(L);
  lua_getglobal(L, "tostring");
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  for (int i = 1; i <= n; ++i) {
    // The function is copied for each argument because lua_call removes the one it runs.
    lua_pushvalue(L, n + 1);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    // A script may have replaced the global tostring, so its result is checked before it is added
    // to the buffer.
    if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
    // Tabs go between values only: print(1, 2) gives "1", a tab and "2".
    if (i > 1) luaL_addchar(&buffer, '\t');
    luaL_addvalue(&buffer);
  }
  luaL_pushresult(&buffer);
  // The length is kept next to the pointer because a Lua string may contain zero bytes, which
  // would end a plain C string early.
  size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  int status = 0;
  {
    // A C++ exception must not travel through Lua's C frames. It is caught and noted in status,
    // and the Lua error is raised only after the handler has ended, since luaL_error does not
    // return and may jump past destructors.
    try {
      if (engine::Engine* engine = engine::Engine::CurrentOrNull()) {
        engine->GetConsole().Log(std::string(text, length));
      } else {
        // No engine is running, so the line goes to stdout with the newline added here.
        std::fwrite(text, 1, length, stdout);
        std::fputc('\n', stdout);
      }
    } catch (...) {
      status = -1;
    }
  }
  if (status < 0) return luaL_error(L, "print failed");
  return 0;
}
}  // namespace

void RegisterEngineServiceBindings(Binder& binder) {
  // Overwrites the standard global print, so it must run after the Lua base library is opened, or
  // that would put its own back.
  lua_register(binder.L(), "print", Print);

  // Of these values only scale can be set. The frame counter is returned as a double, which is
  // exact for whole numbers up to 2 to the power 53.
  binder.StaticClass("Engine.Time")
      .StaticProperty("delta", []() { return Clock().Delta(); })
      .StaticProperty("unscaledDelta", []() { return Clock().UnscaledDelta(); })
      .StaticProperty("fixedDelta", []() { return Clock().FixedDelta(); })
      .StaticProperty(
          "scale", []() { return Clock().Scale(); }, [](float s) { Clock().SetScale(s); })
      .StaticProperty("now", []() { return Clock().Now(); })
      .StaticProperty("realSinceStart", []() { return Clock().RealSinceStart(); })
      .StaticProperty("frame", []() { return static_cast<double>(Clock().Frame()); });

  // Quit without a code exits with 0. The three paths are converted to strings and are read-only,
  // and of the rest only targetFrameRate can be set.
  binder.StaticClass("Engine.Application")
      .Function("Quit", [](std::optional<int> code) { Current().GetApplication().Quit(code.value_or(0)); })
      .StaticProperty(
          "platform",
          []() { return std::string(engine::PlatformName(Current().GetApplication().GetPlatform())); })
      .StaticProperty("isAndroid", []() { return Current().GetApplication().IsAndroid(); })
      .StaticProperty("version", []() { return Current().GetApplication().Version(); })
      .StaticProperty(
          "targetFrameRate", []() { return Current().GetApplication().TargetFrameRate(); },
          [](int fps) { Current().GetApplication().SetTargetFrameRate(fps); })
      .StaticProperty("dataPath", []() { return Current().GetPaths().dataPath.string(); })
      .StaticProperty("packagedPath", []() { return Current().GetPaths().packagedPath.string(); })
      .StaticProperty("persistentPath", []() { return Current().GetPaths().persistentPath.string(); });

  binder.StaticClass("Engine.Screen")
      .StaticProperty("width", []() { return Current().GetScreen().Width(); })
      .StaticProperty("height", []() { return Current().GetScreen().Height(); })
      .StaticProperty("dpi", []() { return Current().GetScreen().Dpi(); })
      .Function("SetResolution", [](int w, int h, std::optional<bool> fullScreen) {
        // Leaving out the last argument asks for full screen; a script that wants a window must
        // pass false.
        Current().GetScreen().SetResolution(w, h, fullScreen.value_or(true));
      });

  binder.StaticClass("Engine.Console")
      .Function("Log", [](std::string text) { Current().GetConsole().Log(std::move(text)); })
      .Function("Warning", [](std::string text) { Current().GetConsole().Warning(std::move(text)); })
      .Function("Error", [](std::string text) { Current().GetConsole().Error(std::move(text)); });

  // Getters take an optional default for a key without a value. Setters go to the settings object,
  // and Save is a separate call whose result is returned to the script.
  binder.StaticClass("Engine.Settings")
      .Function("GetInt",
                [](std::string_view key, std::optional<int> def) {
                  // With no default given, the fallback is 0, so a script that must tell a stored
                  // 0 from a missing key should ask HasKey.
                  return Current().GetSettings().GetInt(key, def.value_or(0));
                })
      .Function("SetInt", [](std::string_view key, int value) { Current().GetSettings().SetInt(key, value); })
      .Function("GetFloat",
                [](std::string_view key, std::optional<float> def) {
                  return Current().GetSettings().GetFloat(key, def.value_or(0));
                })
      .Function("SetFloat",
                [](std::string_view key, float value) { Current().GetSettings().SetFloat(key, value); })
      .Function("GetString",
                [](std::string_view key, std::optional<std::string> def) {
                  return Current().GetSettings().GetString(key, def.value_or(std::string()));
                })
      .Function("SetString", [](std::string_view key,
                                std::string_view value) { Current().GetSettings().SetString(key, value); })
      .Function("HasKey", [](std::string_view key) { return Current().GetSettings().HasKey(key); })
      .Function("DeleteKey", [](std::string_view key) { Current().GetSettings().DeleteKey(key); })
      .Function("Save", []() { return Current().GetSettings().Save(); });
}

}  // namespace bridge::detail
