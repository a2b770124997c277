// What a particle system is drawn with: the material whose main texture its particles show. Visibility
// is the renderer's; a UI element drawing the particles itself swaps in a material that shows nothing.
#pragma once

#include <memory>

#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace engine {

class ParticleRenderer : public Renderer {
 public:
  ParticleRenderer() = default;
  ParticleRenderer(const ParticleRenderer&) = default;

  const std::shared_ptr<Material>& GetMaterial() const { return material_; }
  void SetMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }

 protected:
  std::unique_ptr<Component> Clone() const override { return CloneAs<ParticleRenderer>(); }

 private:
  std::shared_ptr<Material> material_;
};

}  // namespace engine
