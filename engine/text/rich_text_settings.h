// The rich-text mesh renderer's global settings: one settings asset per engine that every rich text
// reads (fallback fonts, sprite assets, styles). Which asset that is, the game decides at run time.
#pragma once

#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {

class Engine;

class RichTextSettings {
 public:
  // Null until installed, and again once the installed asset is destroyed (its bundle unloaded).
  static Object* Global(Engine& engine);
  static void SetGlobal(Engine& engine, Object* settings);
};

}  // namespace engine
