#include "engine/text/rich_text_settings.h"

#include <map>

#include "engine/core/engine.h"

namespace engine {

namespace {

// Per engine, since tests and tools run several in one process; an engine's entry outlives it only as a
// dead handle.
std::map<const Engine*, Handle<Object>>& Installed() {
  static std::map<const Engine*, Handle<Object>> installed;
  return installed;
}

}  // namespace

Object* RichTextSettings::Global(Engine& engine) {
  auto it = Installed().find(&engine);
  return it == Installed().end() ? nullptr : it->second.Get();
}

void RichTextSettings::SetGlobal(Engine& engine, Object* settings) {
  Installed()[&engine] = Handle<Object>(settings);
}

}  // namespace engine
