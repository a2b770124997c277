// The kinds of asset a bundle hands out. Every asset is an engine object, so what a bundle destroys on
// unload turns null for whoever still holds a handle to it. Textures, sprites and audio clips are the
// render and audio rooms' own classes; templates are dormant scene objects (see template_builder.h).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/fx/animation_clip.h"

namespace engine::assets {

// What a load asks for. A texture entry answers kTexture and kSprite (its whole-texture sprite); an
// atlas entry answers kTexture and, with its named sprites, kSprite; typed records answer the record
// type named in them.
enum class AssetType {
  kAny,
  kTexture,
  kSprite,
  kText,
  kAudioClip,
  kVideoClip,
  kAnimationClip,
  kMaterial,
  kShader,
  kShaderVariants,
  kTemplate,
  kScene,
  kSkeletonData,
  kGlyphSettings,
  kGlyphSprite,
  kKiteAnimation,
  kKiteTextures,
};

class TextAsset : public Object {
 public:
  TextAsset(std::string name, std::string bytes) : name_(std::move(name)), bytes_(std::move(bytes)) {}
  const std::string& Name() const { return name_; }
  // The bytes as they were stored; as text they are the same bytes.
  const std::string& Text() const { return bytes_; }
  std::string DebugName() const override { return "text '" + name_ + "'"; }

 private:
  std::string name_;
  std::string bytes_;
};

// A video as the headless engine knows it: where it plays from and how long it lasts.
class VideoClip : public Object {
 public:
  VideoClip(std::string name, std::string url, double length)
      : name_(std::move(name)), url_(std::move(url)), length_(length) {}
  const std::string& Name() const { return name_; }
  const std::string& Url() const { return url_; }
  double Length() const { return length_; }

 private:
  std::string name_, url_;
  double length_;
};

// An animation clip held by a bundle; players share the clip itself.
class AnimationClipAsset : public Object {
 public:
  explicit AnimationClipAsset(AnimationClipPtr clip) : clip_(std::move(clip)) {}
  const std::string& Name() const { return clip_->Name(); }
  const AnimationClipPtr& Clip() const { return clip_; }

 private:
  AnimationClipPtr clip_;
};

class Shader : public Object {
 public:
  explicit Shader(std::string name) : name_(std::move(name)) {}
  // The registered pass name this shader stands for.
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

class Material : public Object {
 public:
  Material(std::string name, std::string shader, std::map<std::string, float> floats)
      : name_(std::move(name)), shader_(std::move(shader)), floats_(std::move(floats)) {}
  const std::string& Name() const { return name_; }
  const std::string& ShaderName() const { return shader_; }
  float GetFloat(const std::string& key, float fallback = 0) const {
    auto it = floats_.find(key);
    return it == floats_.end() ? fallback : it->second;
  }
  // Every float, for a graphic that draws with a material of its own made from this description.
  const std::map<std::string, float>& Floats() const { return floats_; }

 private:
  std::string name_, shader_;
  std::map<std::string, float> floats_;
};

// Shader variants to compile ahead of use. Without a variant count each shader counts one variant.
class ShaderVariantCollection : public Object {
 public:
  ShaderVariantCollection(std::string name, std::vector<std::string> shaders, int variantCount = -1)
      : name_(std::move(name)),
        shaders_(std::move(shaders)),
        variantCount_(variantCount < 0 ? static_cast<int>(shaders_.size()) : variantCount) {}
  const std::string& Name() const { return name_; }
  const std::vector<std::string>& Shaders() const { return shaders_; }
  int ShaderCount() const { return static_cast<int>(shaders_.size()); }
  int VariantCount() const { return variantCount_; }
  bool IsWarmedUp() const { return warmedUp_; }
  // Compiles every variant now (there is nothing to compile here: it marks them ready).
  void WarmUp() { warmedUp_ = true; }

 private:
  std::string name_;
  std::vector<std::string> shaders_;
  int variantCount_ = 0;
  bool warmedUp_ = false;
};

// A typed record ("SkeletonData", "GlyphSettings", "GlyphSpriteAsset", "KiteAnimation",
// "KiteTextures"): its type and its JSON text, read by whoever uses that type.
class RecordAsset : public Object {
 public:
  RecordAsset(std::string name, std::string type, std::string json)
      : name_(std::move(name)), type_(std::move(type)), json_(std::move(json)) {}
  const std::string& Name() const { return name_; }
  const std::string& Type() const { return type_; }
  const std::string& Json() const { return json_; }

 private:
  std::string name_, type_, json_;
};

// A scene stored in a bundle: its dormant root objects, copied into the active scene when it loads.
class SceneAsset : public Object {
 public:
  explicit SceneAsset(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  std::vector<Handle<SceneObject>>& Roots() { return roots_; }

 private:
  std::string name_;
  std::vector<Handle<SceneObject>> roots_;
};

// The record type a typed load asks for ("" for the other types).
std::string_view RecordTypeOf(AssetType type);
bool Matches(Object& object, AssetType type);
// The name an asset answers to (sprites by their rectangle's name), for by-name searches.
std::string AssetName(Object& object);

}  // namespace engine::assets
