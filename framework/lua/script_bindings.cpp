/*
 * Fills a Lua binder with script-visible classes: first a fixed list of the framework's own
 * registrations, then those added by other code. The added ones sit in one process-wide list,
 * which AddScriptBindings and RemoveScriptBindings edit and RegisterScriptBindings reads without a
 * lock. A change to the list reaches only the binders registered afterwards.
 */
#include "framework/lua/script_bindings.h"

#include <algorithm>
#include <vector>

#include "bridge/binder.h"
#include "framework/core/core_bindings.h"
#include "framework/io/io_bindings.h"
#include "framework/log/log_bindings.h"
#include "framework/lua/lua_bindings.h"
#include "framework/lua/lua_components_bindings.h"
#include "framework/network/web/web_bindings.h"
#include "framework/network/web/web_image_bindings.h"
#include "framework/resource/resource_bindings.h"
#include "framework/ui/capture/capture_bindings.h"
#include "framework/ui/input_helpers_bindings.h"
#include "framework/ui/shapes/shapes_bindings.h"
#include "framework/ui/text_widgets_bindings.h"
#include "framework/ui/ui_bindings.h"
#include "framework/update/update_bindings.h"

namespace CorvaneFramework {

namespace {
// Keeps the source pointer without copying the text, so the string has to outlive the entry, as a
// literal does.
struct Added {
  ScriptBindings bindings;
  const char* source;
};

std::vector<Added>& AddedList() {
  // Built at first use, so a registration made during another file's static initialisation already
  // finds a list.
  static std::vector<Added> added;
  return added;
}
}  // namespace

void AddScriptBindings(ScriptBindings bindings, const char* source) {
  auto& added = AddedList();
  if (!bindings) return;
  // The function pointer alone is the identity: adding the same function with another source
  // changes neither its place nor its source.
  if (std::none_of(added.begin(), added.end(), [&](const Added& a) { return a.bindings == bindings; })) {
    added.push_back({bindings, source ? source : ""});
  }
}

void RemoveScriptBindings(ScriptBindings bindings) {
  auto& added = AddedList();
  added.erase(std::remove_if(added.begin(), added.end(), [&](const Added& a) { return a.bindings == bindings; }),
              added.end());
}

void RegisterScriptBindings(bridge::Binder& binder) {
  const struct {
    const char* source;
    ScriptBindings bindings;
  } own[] = {
      {"framework/core", &RegisterCoreBindings},
      {"framework/log", &RegisterLogBindings},
      {"framework/io", &RegisterIoBindings},
      {"framework/lua", &RegisterLuaBindings},
      {"framework/lua", &RegisterLuaComponentsBindings},
      {"framework/resource", &RegisterResourceBindings},
      {"framework/update", &RegisterUpdateBindings},
      {"framework/network/web", &RegisterWebBindings},
      {"framework/ui", &RegisterUiWidgetBindings},
      {"framework/ui", &RegisterTextWidgetBindings},
      {"framework/ui/capture", &RegisterCaptureBindings},
      {"framework/ui/shapes", &RegisterShapeBindings},
      {"framework/network/web", &RegisterWebImageBindings},
      {"framework/ui", &RegisterUiBindings},
  };
  for (const auto& room : own) {
    // Set before the registration runs, so that what it binds falls under this source.
    binder.SetSource(room.source);
    room.bindings(binder);
  }
  // A copy: a registration that adds another must not invalidate this walk.
  const std::vector<Added> added = AddedList();
  // If A adds B while it runs, B is not in the copy and first runs for the next state.
  for (const Added& room : added) {
    binder.SetSource(room.source);
    room.bindings(binder);
  }
  // Clears the last source, so that later bindings are not counted under it.
  binder.SetSource("");
}

}  // namespace CorvaneFramework
