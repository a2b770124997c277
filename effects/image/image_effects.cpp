/*
 * Image effects that turn a rendered source into a destination through materials. The blurring
 * ones work on reduced copies in pooled targets, blit the result into the destination and then
 * give the targets back. Effects that build their material from a shader copy the source through
 * unchanged when none can be had. Material parameters stay set between blits, so each must be
 * written before the blit that reads it.
 */
#include "effects/image/image_effects.h"

#include "effects/image/blur_steps.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_context.h"
#include "engine/render/render_target.h"

namespace {
engine::RenderContext& Context(const engine::Component& c) { return engine::RenderContext::Of(c.GetEngine()); }

// Scratch targets take over a render target's own format, so a high-range source is not cut down
// on the way; a texture that is not a render target has no such format and gets Rgba8.
engine::RenderTargetFormat FormatOf(const engine::Texture& t) {
  const auto* target = dynamic_cast<const engine::RenderTarget*>(&t);
  return target ? target->Format() : engine::RenderTargetFormat::Rgba8;
}
}  // namespace

engine::Material* PostEffectsBase::CheckShaderAndCreateMaterial(const std::shared_ptr<engine::assets::Shader>& shader,
                                                                std::shared_ptr<engine::Material>& material) const {
  // Tested first, so a destroyed shader yields null even when a material was created from it
  // earlier.
  if (!shader || shader->IsDestroyed()) return nullptr;
  // The cached material is reused while the shader's name matches, which keeps its parameters and
  // avoids a new material per frame. Another name leads on to the support check and a fresh
  // material.
  if (material && material->ShaderName() == shader->Name()) return material.get();
  if (!Context(*this).Shaders().IsSupported(shader->Name())) return nullptr;
  material = engine::Material::Create(shader->Name());
  return material.get();
}

void GaussianBlur::OnRenderImage(const engine::Texture& source, engine::Texture& destination) {
  if (!_Material) return;
  engine::RenderContext& context = Context(*this);
  auto a = effects::SeparableBlur(context, source, effects::Shifted(source.Width(), downSample),
                                  effects::Shifted(source.Height(), downSample), FormatOf(source), *_Material,
                                  BlurRadius, iteration);
  context.Blit(a.get(), destination);
  // Only after the final blit: the pool may hand the target out again once it has it back.
  context.Pool().GiveBack(a);
}

void GaussianBlurCustom::OnRenderImage(const engine::Texture& source, engine::Texture& destination) {
  engine::RenderContext& context = Context(*this);
  engine::Material* m = material();
  if (!m) {
    context.Blit(&source, destination);
    return;
  }
  auto blurred = effects::TwoPassBlur(context, source, downSample, *m, blurSpread, iterations);
  context.Blit(blurred.get(), destination);
  context.Pool().GiveBack(blurred);
}

void EyesOpen::OnRenderImage(const engine::Texture& source, engine::Texture& destination) {
  engine::RenderContext& context = Context(*this);
  engine::Material* m = material();
  // The mask is checked here along with the material, before any target is taken, so this early
  // return has nothing to give back.
  if (!m || !mask || mask->IsDestroyed()) {
    context.Blit(&source, destination);
    return;
  }
  auto blurred = effects::TwoPassBlur(context, source, downSample, *m, blurSpread, iterations);
  // The mask parameters go on the same material that has just run the blur, in time for the final
  // blit, which combines the blurred image with the mask.
  m->SetTexture("_MaskTex", mask);
  m->SetFloat("_Threshod", threshod);
  m->SetFloat("_Delta", Delta);
  // Scale and offset belong together: with a tiling of 3 the offset is -1, and the middle of the
  // image, 0.5, maps to 0.5 * 3 - 1 = 0.5.
  m->SetTextureScale("_MaskTex", {textureTilingX, textureTilingY});
  // Keeps the eyelid centred vertically whatever its tiling.
  m->SetTextureOffset("_MaskTex", {textureOffsetX, 0.5f - textureTilingY * 0.5f});
  context.Blit(blurred.get(), destination, m);
  context.Pool().GiveBack(blurred);
}

void CameraRenderColor::OnRenderImage(const engine::Texture& source, engine::Texture& destination) {
  if (!colorMat) return;
  // Written on each run, so several effects sharing one material each draw with their own color.
  colorMat->SetColor("_Color", color);
  Context(*this).Blit(&source, destination, colorMat.get());
}

float DepthOfFieldNew::FocalDepth() const {
  const engine::Camera* camera = GetComponent<engine::Camera>();
  if (!camera) return 0;
  // With near 0.3 and far 100.3 the range is 100, and a viewport depth of 10 comes out as 0.1.
  const float range = camera->FarClip() - camera->NearClip();
  if (range == 0) return 0;  // equal planes: no depth range to place the focus in
  const engine::Transform& t = Owner().GetTransform();
  const engine::Vector3 forward = t.Rotation() * engine::Vector3{0, 0, 1};
  // The point lies straight ahead of the camera. The near distance is taken off focalDistance
  // first, so a focus on the near plane gives the camera's own position.
  const engine::Vector3 point = t.Position() + forward * (focalDistance - camera->NearClip());
  return camera->WorldToViewportPoint(point).z / range;
}

void DepthOfFieldNew::OnRenderImage(const engine::Texture& source, engine::Texture& destination) {
  engine::RenderContext& context = Context(*this);
  // material_ is the cache: it is filled on the first successful call and reused while the
  // shader's name stays the same.
  engine::Material* m = CheckShaderAndCreateMaterial(shader, material_);
  if (!m) {
    context.Blit(&source, destination);
    return;
  }
  const int w = effects::Shifted(source.Width(), downSample);
  const int h = effects::Shifted(source.Height(), downSample);
  auto a = context.Pool().Take(w, h, 0, FormatOf(source));
  auto b = context.Pool().Take(w, h, 0, FormatOf(source));
  context.Blit(&source, *a);
  // One round of the two-step blur, vertical into b and horizontal back into a, using pass 0 of
  // the effect's own material.
  const float step = static_cast<float>(samplerScale);
  m->SetVector("_offsets", {0, step, 0, 0});
  context.Blit(a.get(), *b, m, 0);
  m->SetVector("_offsets", {step, 0, 0, 0});
  context.Blit(b.get(), *a, m, 0);
  m->SetTexture("_BlurTex", a);
  m->SetFloat("_focalDistance", FocalDepth());
  m->SetFloat("_nearBlurScale", nearBlurScale);
  m->SetFloat("_farBlurScale", farBlurScale);
  m->SetFloat("_focalDis2", focalDis2);
  m->SetVector("_BlurCenter", {blurCenter.x, blurCenter.y, 0, 0});
  // Pass 1 draws from the full-size source, with the small blurred copy available as _BlurTex.
  context.Blit(&source, destination, m, 1);
  // The material would otherwise go on holding a after it returns to the pool, where another
  // effect may draw into it.
  m->SetTexture("_BlurTex", nullptr);
  context.Pool().GiveBack(a);
  context.Pool().GiveBack(b);
}
