// Materials: a shader name plus named properties (floats, ints, vectors, colours, textures with their
// scale and offset) that the shader's passes read. Copying a material copies its properties (the
// textures themselves stay shared), so a component can give one image its own variant of a shared one.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/texture.h"

namespace engine {

// A four-component vector property value ("_offsets" and the like).
struct Float4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Float4&) const = default;
};

struct TextureSlot {
  std::shared_ptr<Texture> texture;
  Vector2 scale{1, 1};
  Vector2 offset{0, 0};
};

class Material : public Object, public std::enable_shared_from_this<Material> {
 public:
  // The texture property graphics and blits bind their main texture to.
  static constexpr const char* kMainTexture = "_MainTex";

  explicit Material(std::string shaderName) : shaderName_(std::move(shaderName)) {}
  Material(const Material&) = default;
  static std::shared_ptr<Material> Create(std::string shaderName) {
    return std::make_shared<Material>(std::move(shaderName));
  }

  const std::string& ShaderName() const { return shaderName_; }
  void SetShaderName(std::string name) { shaderName_ = std::move(name); }

  // Reading a property that was never set gives 0 (white for colours, none for textures, scale 1).
  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  float GetFloat(const std::string& name) const { return Read(floats_, name, 0.0f); }
  void SetInt(const std::string& name, int value) { ints_[name] = value; }
  int GetInt(const std::string& name) const { return Read(ints_, name, 0); }
  void SetVector(const std::string& name, Float4 value) { vectors_[name] = value; }
  Float4 GetVector(const std::string& name) const { return Read(vectors_, name, Float4{}); }
  void SetColor(const std::string& name, Color value) { colors_[name] = value; }
  Color GetColor(const std::string& name) const { return Read(colors_, name, Color::White()); }
  void SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    textures_[name].texture = std::move(texture);
  }
  // Null when unset or when the texture was destroyed.
  Texture* GetTexture(const std::string& name) const;
  // The same texture, shared, for holders that keep it.
  std::shared_ptr<Texture> GetSharedTexture(const std::string& name) const;
  void SetTextureScale(const std::string& name, Vector2 scale) { textures_[name].scale = scale; }
  Vector2 GetTextureScale(const std::string& name) const { return Read(textures_, name, TextureSlot{}).scale; }
  void SetTextureOffset(const std::string& name, Vector2 offset) { textures_[name].offset = offset; }
  Vector2 GetTextureOffset(const std::string& name) const { return Read(textures_, name, TextureSlot{}).offset; }
  // True for a property of any kind with that name.
  bool HasProperty(const std::string& name) const;

  std::string DebugName() const override { return "material '" + shaderName_ + "'"; }

 private:
  template <class Map, class V>
  static V Read(const Map& map, const std::string& name, V fallback) {
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
  }

  std::string shaderName_;
  std::map<std::string, float> floats_;
  std::map<std::string, int> ints_;
  std::map<std::string, Float4> vectors_;
  std::map<std::string, Color> colors_;
  std::map<std::string, TextureSlot> textures_;
};

}  // namespace engine
