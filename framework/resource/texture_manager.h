#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/assets/builtin_resources.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"

namespace CorvaneFramework {

// A cache of sprite atlases from the engine's built-in resources.
class TextureManager {
 public:
  // The sprite called `spriteName` in the atlas at `spriteAtlasPath`, or null with the console warning.
  // An atlas that gave sprites is read once; an empty one is looked up again next time.
  static engine::Handle<engine::Sprite> LoadAtlasSprite(const std::string& spriteAtlasPath,
                                                        const std::string& spriteName);
  static void DeleteAtlas(const std::string& spriteAtlasPath);
  static bool IsCached(const std::string& spriteAtlasPath) { return m_pAtlasDic.count(spriteAtlasPath) != 0; }

  static inline std::map<std::string, std::vector<engine::BuiltinResources::Entry>> m_pAtlasDic;
  static inline engine::Handle<engine::SceneObject> m_pMainObject;
};

}  // namespace CorvaneFramework
