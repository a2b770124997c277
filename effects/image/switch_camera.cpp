/*
 * Blends a held copy of the camera's image over the live one while a countdown runs. The two cut
 * methods only raise a flag; the copy is taken in the next OnRenderImage, from the image that call
 * receives. OnStart makes the target that the copy needs, and without a target the flag stays up
 * and no fade begins.
 */
#include "effects/image/switch_camera.h"

#include "effects/image/blur_steps.h"
#include "engine/core/engine.h"
#include "engine/render/render_context.h"

SwitchCamera::SwitchCamera(const SwitchCamera& other)
    : engine::Component(other),
      engine::ImageEffectHandler(other),
      shader(other.shader),
      downSample(other.downSample) {
  // A shared material would let one component's _LastTexture and _Duration overwrite the other's.
  if (other.material) material = std::make_shared<engine::Material>(*other.material);
}

void SwitchCamera::OnStart() {
  if (!material && shader && !shader->IsDestroyed()) material = engine::Material::Create(shader->Name());
  const engine::Screen& screen = GetEngine().GetScreen();
  renderTex = engine::RenderContext::Of(GetEngine())
                  .Pool()
                  .Take(effects::Shifted(screen.Width(), downSample), effects::Shifted(screen.Height(), downSample));
}

void SwitchCamera::onSwtichCamera() {
  GetEngine().GetConsole().Log("切换相机");
  shoot = true;
}

void SwitchCamera::swtichCamera2(engine::Component* /*camera*/) {
  GetEngine().GetConsole().Log("切换相机2");
  shoot = true;
}

void SwitchCamera::OnRenderImage(const engine::Texture& source, engine::Texture& destination) {
  engine::RenderContext& context = engine::RenderContext::Of(GetEngine());
  if (shoot && renderTex) {
    context.Blit(&source, *renderTex);
    shoot = false;
    duration = 1;
  }
  if (material && duration > 0) {
    // The time comes off before the draw, so a fade's first frame already shows less than 1 and
    // its last may pass a negative value: 0.01 left and a 0.016 s frame give -0.006.
    duration -= GetEngine().GetTime().Delta();
    material->SetTexture("_LastTexture", renderTex);
    material->SetFloat("_Duration", duration);
    context.Blit(&source, destination, material.get());
  } else {
    context.Blit(&source, destination);
  }
}

void SwitchCamera::OnDestroy() {
  if (renderTex) {
    engine::RenderContext::Of(GetEngine()).Pool().GiveBack(renderTex);
    engine::Object::DestroyImmediate(renderTex.get());
    renderTex.reset();
  }
  if (material) {
    engine::Object::DestroyImmediate(material.get());
    material.reset();
  }
}
