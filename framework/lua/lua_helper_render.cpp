// Material properties, render textures, camera snapshots and blank sprites for scripts.
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "effects/image/image_effects.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/camera_render.h"
#include "engine/render/material.h"
#include "engine/render/read_back.h"
#include "engine/render/render_context.h"
#include "engine/render/render_target.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/text/rich_text_settings.h"
#include "engine/ui/layout/layout_rect.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "framework/resource/resource_manager.h"
#include "framework/lua/lua_helper.h"

namespace CorvaneFramework {

namespace {

// Whole pixels; fractions are dropped as an integer size would drop them.
void CheckSize(int width, int height, const char* operation) {
  if (width <= 0 || height <= 0) {
    throw std::invalid_argument(std::string(operation) + " failed for " + std::to_string(width) + "x" +
                                std::to_string(height) + ": the size must be positive");
  }
}

int Pixels(float v) {
  return std::isfinite(v) ? static_cast<int>(v) : 0;
}

// Scripts hold assets through pointers that do not own them; a stored one takes the real owner's share.
template <class T>
std::shared_ptr<T> Shared(const std::shared_ptr<T>& object) {
  if (!object) return nullptr;
  if (auto owner = object->weak_from_this().lock()) return std::static_pointer_cast<T>(owner);
  return object;
}

}  // namespace

void LuaHelper::MaterialSetTexture(engine::Material& material, const std::shared_ptr<engine::Texture>& texture,
                                   const std::string& propertyName) {
  material.SetTexture(propertyName, Shared(texture));
}

std::shared_ptr<engine::RenderTarget> LuaHelper::CreateRenderTexture(int width, int height, engine::Camera& camera) {
  CheckSize(width, height, "CreateRenderTexture");
  engine::RenderContext& context = engine::RenderContext::Current();
  auto target = context.KeepForScripts(engine::RenderTarget::Create(width, height, 16, engine::RenderTargetFormat::Rgba8));
  context.SetCameraTarget(camera, target);
  return target;
}

std::shared_ptr<engine::Texture> LuaHelper::GetTexture(engine::Camera& camera, const engine::Rect& rect) {
  const int width = Pixels(rect.width), height = Pixels(rect.height);
  CheckSize(width, height, "GetTexture");
  engine::RenderContext& context = engine::RenderContext::Current();
  auto target = engine::RenderTarget::Create(width, height, 0);
  const std::shared_ptr<engine::RenderTarget> previousTarget = context.CameraTarget(camera);
  const std::shared_ptr<engine::RenderTarget> previousActive = context.ActiveTarget();
  // The snapshot is blurred by the camera's blur effect, switched on for this one render; a camera
  // without one gives a sharp snapshot.
  GaussianBlur* blur = camera.Owner().GetComponent<GaussianBlur>();
  if (blur) blur->SetEnabled(true);
  context.SetCameraTarget(camera, target);
  engine::RenderCamera(camera, context);
  context.SetActiveTarget(target);
  auto snapshot = context.KeepForScripts(engine::Texture::Create(width, height));
  engine::ReadPixels(*context.ReadSource(), {Pixels(rect.x), Pixels(rect.y), width, height}, *snapshot, 0, 0);
  // The camera goes back to the screen, as the snapshot found it unless it had a target of its own.
  context.SetCameraTarget(camera, previousTarget);
  context.SetActiveTarget(previousActive);
  if (blur) blur->SetEnabled(false);
  return snapshot;
}

std::shared_ptr<engine::Sprite> LuaHelper::GetSprite(const engine::Rect& rect) {
  const int width = Pixels(rect.width), height = Pixels(rect.height);
  CheckSize(width, height, "GetSprite");
  engine::RenderContext& context = engine::RenderContext::Current();
  auto texture = context.KeepForScripts(engine::Texture::Create(width, height));
  // An RGB texture has no alpha channel: it reads as opaque.
  auto pixels = texture->MutablePixels();
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  return context.KeepForScripts(engine::Sprite::Create(texture, {0, 0, static_cast<float>(width), static_cast<float>(height)}, {0, 0}));
}

void LuaHelper::LoadGlyphSetting(const std::optional<std::string>& groupName) {
  auto* resources = CorvaneAppFacade::Instance().GetManager<ResourceManager>(ManagerName::Resource);
  if (!resources) throw std::runtime_error("LoadGlyphSetting failed: no resource manager");
  const std::string group = groupName && !groupName->empty() ? *groupName : "Common";
  const ResourceManager::Asset settings =
      resources->Load(group, kGlyphSettingsAsset, engine::assets::AssetType::kGlyphSettings);
  if (settings) engine::RichTextSettings::SetGlobal(engine::Engine::Current(), settings.Get());
}

}  // namespace CorvaneFramework
