// Live particles drawn as UI quads, so a particle effect sits between UI elements and takes part in their
// ordering and clipping: one quad per particle with its colour, size, rotation and sprite-sheet frame.
//
// The particles come through a reader the particle system's owner installs (it fills the element's one
// buffer and returns the live count); the element keeps the buffer at the system's maximum, so a burst of
// any size is bounded by it. The mesh is rebuilt every frame, after the element moved its system on.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/fx/particle_system.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/graphics/graphic.h"

// One live particle as the UI mesh needs it.
struct UiParticle {
  engine::Vector3 position;
  engine::Color color = engine::Color::White();
  float size = 1;
  float rotation = 0;  // degrees
  float remainingLifetime = 0;
  float startLifetime = 0;
};

// The system's sprite-sheet module.
struct UiParticleSheet {
  enum class Animation { kWholeSheet, kSingleRow };
  bool enabled = false;
  int tilesX = 1, tilesY = 1;  // read as at least 1
  Animation animation = Animation::kWholeSheet;
  int rowIndex = 0;
  float cycleCount = 1;
};

// What one particle's quad samples: (x0, y0, x1, y1) in texture coordinates.
struct UiParticleUv {
  float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
};

// The texture rectangle of `p`'s frame on `sheet` (the whole `uv` when the module is off). A start
// lifetime of 0 or less reads as the start of the life.
UiParticleUv ParticleFrameUv(const UiParticle& p, const UiParticleSheet& sheet, const UiParticleUv& uv);

// Appends one quad per particle, positions in `toLocal`'s space (identity: as they come), sizes halved
// into corner offsets and rotations turned clockwise, as the UI's y-up space shows a particle turning.
void AddParticleQuads(engine::Mesh& mesh, std::span<const UiParticle> particles, const UiParticleSheet& sheet,
                      const UiParticleUv& uv,
                      const std::function<engine::Vector3(engine::Vector3)>& toLocal = {});

class Particle2UI : public engine::Graphic {
 public:
  // Fills the buffer with live particles and returns how many it wrote.
  using Reader = std::function<int(std::span<UiParticle>)>;

  Particle2UI() = default;
  Particle2UI(const Particle2UI& other)
      : Graphic(other), particleTexture(other.particleTexture), particleSprite(other.particleSprite) {}

  // The source of the particles, the system's maximum count, and whether it simulates in local space
  // (positions then need no conversion from world space).
  void SetReader(Reader reader, int maxParticles, bool localSpace);
  void SetSheet(const UiParticleSheet& sheet);
  // When the system scales by its shape, positions are divided by the canvas scale (0 or less reads as 1).
  void SetShapeScaling(bool on, float canvasScale);

  const engine::Texture* MainTexture() const override;
  std::size_t BufferSize() const { return particles_.size(); }

  std::shared_ptr<engine::Texture> particleTexture;
  std::shared_ptr<engine::Sprite> particleSprite;

 protected:
  // Off at creation on an object without a particle system; otherwise the buffer takes the system's
  // maximum count.
  void OnCreate() override;
  // Moves the system on by the unscaled frame time, so the particles keep moving while the game's time
  // scale is paused, and rebuilds the mesh.
  void OnUpdate() override;
  void Populate(engine::Mesh& mesh, const engine::Rect& rect) override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<Particle2UI>(); }

 private:
  UiParticleUv BaseUv() const;

  engine::Handle<engine::ParticleSystem> system_;
  Reader reader_;
  bool localSpace_ = false;
  bool shapeScaling_ = false;
  float canvasScale_ = 1;
  UiParticleSheet sheet_;
  std::vector<UiParticle> particles_;
};
