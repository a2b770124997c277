#include "framework/lua/script_bindings.h"

#include <algorithm>
#include <vector>

#include "framework/core/core_bindings.h"
#include "framework/io/io_bindings.h"
#include "framework/log/log_bindings.h"
#include "framework/lua/lua_bindings.h"
#include "framework/lua/lua_components_bindings.h"
#include "framework/network/web/web_bindings.h"
#include "framework/network/web/web_image_bindings.h"
#include "framework/resource/resource_bindings.h"
#include "framework/ui/input_helpers_bindings.h"
#include "framework/ui/text_widgets_bindings.h"
#include "framework/ui/ui_bindings.h"
#include "framework/update/update_bindings.h"

namespace CorvaneFramework {

namespace {
std::vector<ScriptBindings>& Added() {
  static std::vector<ScriptBindings> added;
  return added;
}
}  // namespace

void AddScriptBindings(ScriptBindings bindings) {
  auto& added = Added();
  if (bindings && std::find(added.begin(), added.end(), bindings) == added.end()) added.push_back(bindings);
}

void RemoveScriptBindings(ScriptBindings bindings) {
  auto& added = Added();
  added.erase(std::remove(added.begin(), added.end(), bindings), added.end());
}

void RegisterScriptBindings(bridge::Binder& binder) {
  RegisterCoreBindings(binder);
  RegisterLogBindings(binder);
  RegisterIoBindings(binder);
  RegisterLuaBindings(binder);
  RegisterLuaComponentsBindings(binder);
  RegisterResourceBindings(binder);
  RegisterUpdateBindings(binder);
  RegisterWebBindings(binder);
  RegisterUiWidgetBindings(binder);
  RegisterTextWidgetBindings(binder);
  RegisterWebImageBindings(binder);
  RegisterUiBindings(binder);
  // A copy: a registration that adds another must not invalidate this walk.
  const std::vector<ScriptBindings> added = Added();
  for (ScriptBindings bindings : added) bindings(binder);
}

}  // namespace CorvaneFramework
