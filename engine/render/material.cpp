/*
 * Looks up material properties by name, treating a destroyed texture as unset when it is fetched.
 */
#include "engine/render/material.h"

namespace engine {

Texture* Material::GetTexture(const std::string& name) const {
  auto it = textures_.find(name);
  if (it == textures_.end() || !it->second.texture || it->second.texture->IsDestroyed()) return nullptr;
  return it->second.texture.get();
}

std::shared_ptr<Texture> Material::GetSharedTexture(const std::string& name) const {
  // A non-null result proves the entry exists, so at() cannot throw.
  return GetTexture(name) ? textures_.at(name).texture : nullptr;
}

bool Material::HasProperty(const std::string& name) const {
  // Setting just a texture's scale or offset also makes this true.
  return floats_.contains(name) || ints_.contains(name) || vectors_.contains(name) || colors_.contains(name) ||
         textures_.contains(name);
}

}  // namespace engine
