/*
 * Turns a snapshot of particles into textured quads in a UI mesh. On each Populate the reader
 * fills a buffer of fixed size and returns how many entries are live; AddParticleQuads then makes
 * one quad for each, with its texture rectangle from ParticleFrameUv. OnUpdate advances the
 * particle system, if one was found, and marks the mesh dirty so the quads follow the motion.
 * Without a reader nothing is drawn.
 */
#include "framework/ui/shapes/particle2ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

UiParticleUv ParticleFrameUv(const UiParticle& p, const UiParticleSheet& sheet, const UiParticleUv& uv) {
  if (!sheet.enabled) return uv;
  const int tilesX = std::max(1, sheet.tilesX), tilesY = std::max(1, sheet.tilesY);
  const int frames = tilesX * tilesY;
  // The share of life used up: a lifetime of 5 with 2 remaining gives 0.6. A lifetime of zero
  // counts as 0 instead of dividing by it.
  const float lived = p.startLifetime > 0 ? 1 - p.remainingLifetime / p.startLifetime : 0;
  float t = lived * sheet.cycleCount;
  // Only the fraction of the cycle count picks a frame, so the animation repeats: 0.6 lived over 3
  // cycles is 1.8, leaving 0.8. A value that is not finite becomes 0, as its conversion to an
  // integer would be undefined.
  t = std::isfinite(t) ? t - std::floor(t) : 0;
  long long frame = sheet.animation == UiParticleSheet::Animation::kSingleRow
                        ? static_cast<long long>(std::floor(t * static_cast<float>(tilesX))) +
                              static_cast<long long>(sheet.rowIndex) * tilesX
                        : static_cast<long long>(std::floor(t * static_cast<float>(frames)));
  // The second modulo brings a negative frame into range: on a 4 by 4 sheet, row -1 starts at -4,
  // which becomes 12.
  frame = ((frame % frames) + frames) % frames;
  const float w = 1.0f / static_cast<float>(tilesX), h = 1.0f / static_cast<float>(tilesY);
  // On a 4 by 4 sheet, frame 12 is column 0 of row 3, so its rectangle starts at (0, 0.75).
  const float x0 = static_cast<float>(frame % tilesX) * w, y0 = static_cast<float>(frame / tilesX) * h;
  return {x0, y0, x0 + w, y0 + h};
}

void AddParticleQuads(engine::Mesh& mesh, std::span<const UiParticle> particles, const UiParticleSheet& sheet,
                      const UiParticleUv& base,
                      const std::function<engine::Vector3(engine::Vector3)>& toLocal) {
  using engine::MeshVertex;
  for (const UiParticle& particle : particles) {
    const engine::Vector3 at = toLocal ? toLocal(particle.position) : particle.position;
    const float px = at.x, py = at.y;
    const engine::Color c = particle.color;
    const float s = particle.size * 0.5f;
    // Degrees to radians with the sign reversed, so a positive rotation turns the quad clockwise
    // when y points up.
    const float a = particle.rotation * -0.017453292f;
    const UiParticleUv uv = ParticleFrameUv(particle, sheet, base);
    // The corners run (x0, y0), (x0, y1), (x1, y1), (x1, y0); both branches below have to fill the
    // positions in this order or the image would be twisted.
    std::array<MeshVertex, 4> quad{MeshVertex{{}, c, {uv.x0, uv.y0}}, MeshVertex{{}, c, {uv.x0, uv.y1}},
                                   MeshVertex{{}, c, {uv.x1, uv.y1}}, MeshVertex{{}, c, {uv.x1, uv.y0}}};
    if (a != 0) {
      // (rx, ry) and (ux, uy) are half a side along the quad's turned axes, a quarter turn apart.
      // At angle 0 they would be (s, 0) and (0, s), the corners the other branch writes without
      // trigonometry.
      const float rx = std::cos(a) * s, ry = std::sin(a) * s;
      const float ux = std::cos(a + 1.5707964f) * s, uy = std::sin(a + 1.5707964f) * s;
      quad[0].position = {px - rx - ux, py - ry - uy, 0};
      quad[1].position = {px - rx + ux, py - ry + uy, 0};
      quad[2].position = {px + rx + ux, py + ry + uy, 0};
      quad[3].position = {px + rx - ux, py + ry - uy, 0};
    } else {
      quad[0].position = {px - s, py - s, 0};
      quad[1].position = {px - s, py + s, 0};
      quad[2].position = {px + s, py + s, 0};
      quad[3].position = {px + s, py - s, 0};
    }
    mesh.AddQuad(quad);
  }
}

void Particle2UI::OnCreate() {
  engine::ParticleSystem* system = Owner().GetComponent<engine::ParticleSystem>();
  if (!system) {
    SetEnabled(false);
    return;
  }
  system_ = engine::Handle<engine::ParticleSystem>(system);
  // A buffer that SetReader has already sized is kept, so a reader set before creation does not
  // lose its capacity.
  if (particles_.empty())
    particles_.assign(static_cast<std::size_t>(std::max(0, system->Main().maxParticles)), {});
}

void Particle2UI::OnUpdate() {
  // Unscaled time keeps the particles moving when game time is slowed or paused.
  if (engine::ParticleSystem* system = system_.Get())
    system->Simulate(GetEngine().GetTime().UnscaledDelta(), false);
  SetDirty();
}

void Particle2UI::SetReader(Reader reader, int maxParticles, bool localSpace) {
  reader_ = std::move(reader);
  localSpace_ = localSpace;
  particles_.assign(static_cast<std::size_t>(std::max(0, maxParticles)), UiParticle{});
  SetDirty();
}

void Particle2UI::SetSheet(const UiParticleSheet& sheet) {
  sheet_ = sheet;
  SetDirty();
}

void Particle2UI::SetShapeScaling(bool on, float canvasScale) {
  shapeScaling_ = on;
  // Populate divides by this value, so zero, negative and non-finite scales are replaced by 1.
  canvasScale_ = canvasScale > 0 && std::isfinite(canvasScale) ? canvasScale : 1;
  SetDirty();
}

const engine::Texture* Particle2UI::MainTexture() const {
  if (particleTexture && !particleTexture->IsDestroyed()) return particleTexture.get();
  return particleSprite ? particleSprite->GetTexture().Get() : nullptr;
}

UiParticleUv Particle2UI::BaseUv() const {
  if (particleTexture || !particleSprite) return {};
  const engine::Texture* t = particleSprite->GetTexture().Get();
  if (!t || t->Width() <= 0 || t->Height() <= 0) return {};
  // Sprite rectangles count rows from the top; texture coordinates from the bottom.
  const engine::PixelRect& r = particleSprite->Rect();
  const float w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
  // In a texture 100 high, a sprite at y = 10 with height 20 covers v from 0.7 to 0.9.
  return {r.x / w, 1 - (r.y + r.height) / h, (r.x + r.width) / w, 1 - r.y / h};
}

void Particle2UI::Populate(engine::Mesh& mesh, const engine::Rect&) {
  if (!Owner().IsActiveInHierarchy() || !reader_ || particles_.empty()) return;
  // The reader's count is clamped to the buffer, so a wrong count cannot take the span below past
  // its end.
  const int n =
      std::clamp(reader_(std::span<UiParticle>(particles_)), 0, static_cast<int>(particles_.size()));
  if (n <= 0) return;
  const engine::Transform& own = Owner().GetTransform();
  const float scale = shapeScaling_ ? canvasScale_ : 1;
  const auto toLocal = [&](engine::Vector3 p) {
    // World positions are brought into the element's space before the scale is applied: at a scale
    // of 2, a local x of 100 is drawn at 50. The particle's size is not divided.
    if (!localSpace_) p = own.InverseTransformPoint(p);
    return engine::Vector3{p.x / scale, p.y / scale, p.z};
  };
  mesh.Reserve(4 * n, 6 * n);
  AddParticleQuads(mesh, std::span<const UiParticle>(particles_.data(), static_cast<std::size_t>(n)), sheet_,
                   BaseUv(), toLocal);
}
