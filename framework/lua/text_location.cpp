/*
 * Reads the key and the hook only when the component starts, so setting either one later does not
 * localise the text.
 */
#include "framework/lua/text_location.h"

#include "engine/core/handle.h"
#include "framework/lua/lua_helper.h"
#include "framework/lua/lua_helper_internal.h"

namespace CorvaneFramework {

void TextLocation::OnStart() {
  if (textKey.empty() || !LuaHelper::autoTextLocationAction.IsAlive()) return;
  const engine::Handle<engine::Component> text(helper_detail::TextOf(Owner()));
  LuaHelper::autoTextLocationAction.Call(text, textKey);
}

}  // namespace CorvaneFramework
