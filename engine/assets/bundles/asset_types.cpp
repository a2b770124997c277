/*
 * Ties the kinds of asset a load can ask for to the classes that hold them, using run-time types.
 * Matches decides whether an object answers a requested kind: plain kinds are told apart by class
 * alone, while typed records share the class RecordAsset and are told apart by the string
 * RecordTypeOf gives. AssetName goes from an object of unknown class to its name.
 */
#include "engine/assets/bundles/asset_types.h"

#include "engine/audio/audio_clip.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine::assets {

// Matches compares these strings exactly with RecordAsset::Type(), so they must be spelled as the
// records spell them: kGlyphSprite stands for "GlyphSpriteAsset".
std::string_view RecordTypeOf(AssetType type) {
  switch (type) {
    case AssetType::kSkeletonData: return "SkeletonData";
    case AssetType::kGlyphSettings: return "GlyphSettings";
    case AssetType::kGlyphSprite: return "GlyphSpriteAsset";
    case AssetType::kKiteAnimation: return "KiteAnimation";
    case AssetType::kKiteTextures: return "KiteTextures";
    default: return "";
  }
}

bool Matches(Object& object, AssetType type) {
  switch (type) {
    case AssetType::kAny: return true;
    case AssetType::kTexture: return dynamic_cast<Texture*>(&object) != nullptr;
    case AssetType::kSprite: return dynamic_cast<Sprite*>(&object) != nullptr;
    case AssetType::kText: return dynamic_cast<TextAsset*>(&object) != nullptr;
    case AssetType::kAudioClip: return dynamic_cast<AudioClip*>(&object) != nullptr;
    case AssetType::kVideoClip: return dynamic_cast<VideoClip*>(&object) != nullptr;
    case AssetType::kAnimationClip: return dynamic_cast<AnimationClipAsset*>(&object) != nullptr;
    case AssetType::kMaterial: return dynamic_cast<Material*>(&object) != nullptr;
    case AssetType::kShader: return dynamic_cast<Shader*>(&object) != nullptr;
    case AssetType::kShaderVariants: return dynamic_cast<ShaderVariantCollection*>(&object) != nullptr;
    case AssetType::kTemplate: return dynamic_cast<SceneObject*>(&object) != nullptr;
    case AssetType::kScene: return dynamic_cast<SceneAsset*>(&object) != nullptr;
    // A new plain kind needs its own case above. Left to this branch, it would get "" from
    // RecordTypeOf and match only a record whose type is empty.
    default: {
      auto* record = dynamic_cast<RecordAsset*>(&object);
      return record && record->Type() == RecordTypeOf(type);
    }
  }
}

std::string AssetName(Object& object) {
  if (auto* o = dynamic_cast<Sprite*>(&object)) return o->Name();
  if (auto* o = dynamic_cast<Texture*>(&object)) return o->Name();
  if (auto* o = dynamic_cast<TextAsset*>(&object)) return o->Name();
  if (auto* o = dynamic_cast<AudioClip*>(&object)) return o->Name();
  if (auto* o = dynamic_cast<VideoClip*>(&object)) return o->Name();
  if (auto* o = dynamic_cast<AnimationClipAsset*>(&object)) return o->Name();
  if (auto* o = dynamic_cast<Material*>(&object)) return o->Name();
  if (auto* o = dynamic_cast<Shader*>(&object)) return o->Name();
  if (auto* o = dynamic_cast<ShaderVariantCollection*>(&object)) return o->Name();
  if (auto* o = dynamic_cast<SceneObject*>(&object)) return o->Name();
  if (auto* o = dynamic_cast<SceneAsset*>(&object)) return o->Name();
  if (auto* o = dynamic_cast<RecordAsset*>(&object)) return o->Name();
  // Reached for a class not listed above, which Matches still accepts as kAny.
  return {};
}

}  // namespace engine::assets
