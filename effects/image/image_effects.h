// Full-screen image effects the game puts on its cameras: blurs, the eye-opening transition, a colour
// tint and depth of field. Each receives the camera's image and writes the final one; without its
// material an effect either writes nothing (GaussianBlur, CameraRenderColor: the engine then shows the
// cleared image) or copies the image through (the others), as each one's users expect.
#pragma once

#include <memory>

#include "engine/assets/bundles/asset_types.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/image_effect.h"
#include "engine/render/material.h"

// The effects that build their material from a shader do it once, and only for a supported shader.
class PostEffectsBase : public engine::Component, public engine::ImageEffectHandler {
 protected:
  // The material made from `shader`, or the one made before for the same shader; null when there is no
  // shader or the engine cannot run it.
  engine::Material* CheckShaderAndCreateMaterial(const std::shared_ptr<engine::assets::Shader>& shader,
                                                 std::shared_ptr<engine::Material>& material) const;
};

class GaussianBlur : public engine::Component, public engine::ImageEffectHandler {
 public:
  GaussianBlur() = default;
  GaussianBlur(const GaussianBlur&) = default;
  void OnRenderImage(const engine::Texture& source, engine::Texture& destination) override;

  std::shared_ptr<engine::Material> _Material;
  float BlurRadius = 1;
  int downSample = 2;
  int iteration = 1;

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<GaussianBlur>(); }
};

class GaussianBlurCustom : public PostEffectsBase {
 public:
  GaussianBlurCustom() = default;
  GaussianBlurCustom(const GaussianBlurCustom&) = default;
  void OnRenderImage(const engine::Texture& source, engine::Texture& destination) override;
  engine::Material* material() { return CheckShaderAndCreateMaterial(gaussianBlurShader, material_); }

  std::shared_ptr<engine::assets::Shader> gaussianBlurShader;
  int iterations = 3;
  float blurSpread = 0.6f;
  int downSample = 2;

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<GaussianBlurCustom>(); }

 private:
  std::shared_ptr<engine::Material> material_;
};

class EyesOpen : public PostEffectsBase {
 public:
  EyesOpen() = default;
  EyesOpen(const EyesOpen&) = default;
  void OnRenderImage(const engine::Texture& source, engine::Texture& destination) override;
  engine::Material* material() { return CheckShaderAndCreateMaterial(eyesOpenShader, material_); }

  std::shared_ptr<engine::assets::Shader> eyesOpenShader;
  std::shared_ptr<engine::Texture> mask;
  float Delta = 0;
  int iterations = 3;
  float blurSpread = 0.6f;
  int downSample = 2;
  float textureTilingX = 1;
  float textureTilingY = 1;
  float textureOffsetX = 0;
  float threshod = 0;

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<EyesOpen>(); }

 private:
  std::shared_ptr<engine::Material> material_;
};

class CameraRenderColor : public engine::Component, public engine::ImageEffectHandler {
 public:
  CameraRenderColor() = default;
  CameraRenderColor(const CameraRenderColor&) = default;
  void OnRenderImage(const engine::Texture& source, engine::Texture& destination) override;

  engine::Color color = engine::Color::White();
  std::shared_ptr<engine::Material> colorMat;

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<CameraRenderColor>(); }
};

// Blurs what lies away from the focal distance. The engine's rasterizer writes no depth, so the depth
// the shader compares against is the focal distance itself: the whole image is treated as in focus
// unless the game's own shader reads depth differently.
class DepthOfFieldNew : public PostEffectsBase {
 public:
  DepthOfFieldNew() = default;
  DepthOfFieldNew(const DepthOfFieldNew&) = default;
  void OnRenderImage(const engine::Texture& source, engine::Texture& destination) override;
  // The focal distance as a 0..1 depth of the camera; 0 without a camera.
  float FocalDepth() const;

  float focalDis2 = 0.5f;
  float focalDistance = 10;
  float nearBlurScale = 0;
  float farBlurScale = 50;
  int downSample = 1;
  int samplerScale = 1;
  engine::Vector2 blurCenter{0.5f, 0.5f};
  std::shared_ptr<engine::assets::Shader> shader;

 protected:
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<DepthOfFieldNew>(); }

 private:
  std::shared_ptr<engine::Material> material_;
};
