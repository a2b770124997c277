// The camera-cut transition on the main camera: at a cut the last image is held and faded out over the
// live one during one second of frame time. A second cut restarts the fade at full strength.
#pragma once

#include <memory>

#include "engine/assets/bundles/asset_types.h"
#include "engine/core/component.h"
#include "engine/render/image_effect.h"
#include "engine/render/material.h"
#include "engine/render/render_target.h"

class SwitchCamera : public engine::Component, public engine::ImageEffectHandler {
 public:
  SwitchCamera() = default;
  // Clones carry the settings; each makes its own target and material.
  SwitchCamera(const SwitchCamera& other);

  void onSwtichCamera();
  // The form a camera rig's camera-activated event calls; the camera itself does not matter.
  void swtichCamera2(engine::Component* camera);
  void OnRenderImage(const engine::Texture& source, engine::Texture& destination) override;

  std::shared_ptr<engine::RenderTarget> renderTex;
  std::shared_ptr<engine::Material> material;
  std::shared_ptr<engine::assets::Shader> shader;
  bool shoot = false;
  int downSample = 1;
  float duration = 0;

 protected:
  void OnStart() override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override { return CloneAs<SwitchCamera>(); }
};
