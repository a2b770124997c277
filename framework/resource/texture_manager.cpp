/*
 * Finds a sprite by atlas path and name, keeping the entries of each loaded atlas in a static map
 * so that later lookups skip the engine's resource load until DeleteAtlas drops them.
 */
#include "framework/resource/texture_manager.h"

#include "engine/core/engine.h"

namespace CorvaneFramework {

engine::Handle<engine::Sprite> TextureManager::LoadAtlasSprite(const std::string& spriteAtlasPath,
                                                               const std::string& spriteName) {
  auto it = m_pAtlasDic.find(spriteAtlasPath);
  if (it == m_pAtlasDic.end()) {
    auto all = engine::BuiltinResources::Shared().LoadAll(spriteAtlasPath);
    // An empty result is not kept: the atlas may be registered later.
    if (!all.empty()) it = m_pAtlasDic.emplace(spriteAtlasPath, std::move(all)).first;
  }
  if (it != m_pAtlasDic.end()) {
    for (const auto& entry : it->second) {
      if (entry.type != typeid(engine::Sprite)) continue;
      auto* sprite = static_cast<engine::Sprite*>(entry.resource.get());
      // The sprite's own name decides; the entry's name counts only for a sprite without one. The
      // first match in the list wins.
      if (sprite->Name() == spriteName || (sprite->Name().empty() && entry.name == spriteName))
        return engine::Handle<engine::Sprite>(sprite);
    }
  }
  engine::Engine::Current().GetConsole().Warning("图片名:" + spriteName + ";在图集中找不到");
  return {};
}

void TextureManager::DeleteAtlas(const std::string& spriteAtlasPath) {
  m_pAtlasDic.erase(spriteAtlasPath);
}

}  // namespace CorvaneFramework
