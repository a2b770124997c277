/*
 * Stores shaders by unique name and runs their passes to draw one texture into another. Find is a
 * linear search that the pass count and the blit both go through, so an unknown name yields null,
 * zero or false respectively.
 */
#include "engine/render/shader.h"

#include <algorithm>
#include <optional>

namespace engine {

void ShaderLibrary::Register(Shader shader) {
  // Registering a name again replaces that shader in place.
  auto it = std::find_if(shaders_.begin(), shaders_.end(), [&](const Shader& s) { return s.name == shader.name; });
  if (it != shaders_.end()) {
    *it = std::move(shader);
  } else {
    shaders_.push_back(std::move(shader));
  }
}

const Shader* ShaderLibrary::Find(std::string_view name) const {
  for (const Shader& s : shaders_) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

int ShaderLibrary::PassCount(std::string_view name) const {
  const Shader* s = Find(name);
  return s && s->supported ? static_cast<int>(s->passes.size()) : 0;
}

bool Blit(const ShaderLibrary& library, const Texture* source, Texture& destination, const Material* material,
          int pass) {
  std::optional<Material> plainCopy;
  // Plain copying is also looked up by name, so without a material the blit fails unless that
  // shader is registered.
  if (!material) plainCopy.emplace(std::string(shaders::kCopy));
  const Material& m = material ? *material : *plainCopy;
  const Shader* shader = library.Find(m.ShaderName());
  if (!shader || !shader->supported) return false;
  if (!source) source = m.GetTexture(Material::kMainTexture);
  if (!source || source->IsDestroyed() || destination.IsDestroyed()) return false;
  const int passes = static_cast<int>(shader->passes.size());
  // With three passes, -1 (run them all) to 2 is accepted.
  if (pass < -1 || pass >= passes) return false;
  if (destination.Width() == 0 || destination.Height() == 0) return true;

  // A pass reads its source while writing every destination pixel; reading a copy keeps a blit of a
  // texture into itself from reading half-written pixels.
  std::shared_ptr<Texture> copy;
  if (source == &destination) {
    copy = Texture::Create(source->Width(), source->Height());
    copy->SetPixels(source->Width(), source->Height(), source->Pixels());
    source = copy.get();
  }
  const int first = pass == -1 ? 0 : pass;
  const int last = pass == -1 ? passes - 1 : pass;
  // Each pass gets the same source, not the previous pass's output. A shader without passes leaves
  // the destination untouched and still returns true.
  for (int p = first; p <= last; ++p) shader->passes[static_cast<std::size_t>(p)](*source, destination, m);
  return true;
}

}  // namespace engine
