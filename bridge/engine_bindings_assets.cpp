// Engine.Scene and Engine.Assets: scenes, the assets bundles hand out, and the engine's asset settings
// (stored and readable; the headless engine loads nothing in the background).
#include <string>
#include <vector>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "engine/assets/bundles/asset_types.h"
#include "engine/assets/bundles/bundle_registry.h"
#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace bridge::detail {

namespace {
// Looks up the current engine's bundle registry on each call and hands back a reference into it,
// so the getters below follow whichever engine is current. Use the reference at once rather than
// keeping it, because it belongs to that registry.
engine::assets::AssetSettings& Settings() {
  return engine::assets::GetBundleRegistry(engine::Engine::Current()).Settings();
}
}  // namespace

// Properties here are given a getter and no setter, so scripts read scenes and assets but cannot
// change them through these entries.
void RegisterEngineAssetBindings(Binder& binder) {
  using namespace engine;
  using namespace engine::assets;

  // The root count is cast to int before it goes to the script, like the other counts in these
  // bindings.
  binder.Class<Scene, Object>("Engine.Scene")
      .Property("name", &Scene::Name)
      .Property("rootCount", [](const Scene& s) { return static_cast<int>(s.RootCount()); })
      .Method("GetRootObjects", [](const Scene& s) {
        // The list is built afresh on each call, so a root added to the scene later does not
        // appear in a list already returned. Each raw pointer is wrapped in a Handle, and a scene
        // without roots gives an empty list.
        std::vector<Handle<SceneObject>> out;
        for (SceneObject* o : s.RootObjects()) out.emplace_back(o);
        return out;
      });

  // The lambdas run when a script reads the property, not at registration, so a changed setting
  // shows up on the next read.
  binder.StaticClass("Engine.Assets")
      .StaticProperty("backgroundPriority", [] { return Settings().backgroundPriority; })
      .StaticProperty("uploadBufferSize", [] { return Settings().uploadBufferSize; })
      .StaticProperty("uploadTimeSlice", [] { return Settings().uploadTimeSlice; })
      .StaticProperty("mipmapStreaming", [] { return Settings().mipmapStreaming; });

  // The bytes are the stored characters with no decoding: the text "Hi" gives 72 and 105. The
  // begin and end iterators must come from the same string, so this relies on Text() returning a
  // reference and not a copy.
  binder.Class<TextAsset, Object>("Engine.Assets.TextAsset")
      .Property("name", &TextAsset::Name)
      .Property("text", &TextAsset::Text)
      .Property("bytes", [](const TextAsset& t) { return std::vector<std::uint8_t>(t.Text().begin(), t.Text().end()); });
  binder.Class<Texture, Object>("Engine.Assets.Texture")
      .Property("name", &Texture::Name)
      .Property("width", &Texture::Width)
      .Property("height", &Texture::Height);
  // Width and height come from the sprite's own rect, not from its texture: a 32 by 16 sprite on a
  // 512 by 512 texture reports 32 and 16.
  binder.Class<Sprite, Object>("Engine.Assets.Sprite")
      .Property("name", &Sprite::Name)
      .Property("texture", [](const Sprite& s) { return s.GetTexture(); })
      .Property("width", [](const Sprite& s) { return s.Rect().width; })
      .Property("height", [](const Sprite& s) { return s.Rect().height; });
  // Audio clips are Engine.AudioClip, registered with the sound manager's bindings.
  binder.Class<VideoClip, Object>("Engine.Assets.VideoClip")
      .Property("name", &VideoClip::Name)
      .Property("url", &VideoClip::Url)
      .Property("length", &VideoClip::Length);
  // The length is read through the clip the asset wraps, so the asset must hold a clip before a
  // script asks for it.
  binder.Class<AnimationClipAsset, Object>("Engine.Assets.AnimationClip")
      .Property("name", &AnimationClipAsset::Name)
      .Property("length", [](const AnimationClipAsset& a) { return a.Clip()->Length(); });
  binder.Class<Material, Object>("Engine.Assets.Material")
      .Property("name", &Material::Name)
      .Property("shader", &Material::ShaderName)
      .Method("GetFloat", [](const Material& m, const std::string& key) { return m.GetFloat(key); });
  binder.Class<Shader, Object>("Engine.Assets.Shader").Property("name", &Shader::Name);
  // RegisterMedia registers this type again under the same name, adding a factory, counts and
  // WarmUp. Keep the type and the name equal in both places.
  binder.Class<ShaderVariantCollection, Object>("Engine.Assets.ShaderVariantCollection")
      .Property("name", &ShaderVariantCollection::Name)
      .Property("shaders", &ShaderVariantCollection::Shaders);
  binder.Class<RecordAsset, Object>("Engine.Assets.Record")
      .Property("name", &RecordAsset::Name)
      .Property("type", &RecordAsset::Type)
      .Property("json", &RecordAsset::Json);
  binder.Class<SceneAsset, Object>("Engine.Assets.SceneAsset").Property("name", &SceneAsset::Name);
}

}  // namespace bridge::detail
