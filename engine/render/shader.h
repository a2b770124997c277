// Shaders: named C++ pixel passes that blits run, registered with a "supported" flag, and what a mesh
// drawn with the shader's material needs from it (nothing at all for hidden shaders, remapped texture
// coordinates for sprite-sheet cells).
//
// A material naming a shader the library does not have, or one marked unsupported, is "not supported":
// blits through it leave the destination as it was and the rasterizer skips what it would draw.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine {

// One pass: reads `source` (and the material's properties), writes every pixel of `destination`.
// The destination may hold what an earlier pass wrote; the source is never the destination.
using PixelPass = std::function<void(const Texture& source, Texture& destination, const Material& material)>;

struct Shader {
  std::string name;
  bool supported = true;
  std::vector<PixelPass> passes;
  // Meshes drawn with this shader are not drawn at all.
  bool drawsNothing = false;
  // When set, meshes drawn with this shader sample at the mapped texture coordinate.
  std::function<Vector2(Vector2 uv, const Material& material)> mapUv;
};

// Names of the built-in shaders.
namespace shaders {
inline constexpr std::string_view kDefault = "UI/Default";                 // texture times vertex colour
inline constexpr std::string_view kCopy = "Engine/Copy";                   // copies, scaling with filtering
inline constexpr std::string_view kBlur = "Engine/Blur";                   // one direction, step "_offsets" (uv)
inline constexpr std::string_view kTwoPassBlur = "Engine/TwoPassBlur";     // pass 0 vertical, 1 horizontal, "_BlurSize" texels
inline constexpr std::string_view kTint = "Engine/Tint";                   // times "_Color"
inline constexpr std::string_view kTransition = "Engine/Transition";       // "_LastTexture" over the source by "_Duration"
inline constexpr std::string_view kSpriteSheet = "Engine/SpriteSheet";     // cell "_Frame" of "_Col" x "_Row", "_Count" frames
inline constexpr std::string_view kMaskGuide = "Custom/MaskGuide";         // dims all but the uv rectangle "_Rect"
inline constexpr std::string_view kParticlesHidden = "UI/Particles/Hidden"; // draws nothing
}  // namespace shaders

class ShaderLibrary {
 public:
  // Starts with the built-in shaders.
  ShaderLibrary();
  // Adds a shader or replaces the one of the same name.
  void Register(Shader shader);
  // Null for a name never registered.
  const Shader* Find(std::string_view name) const;
  bool IsSupported(std::string_view name) const {
    const Shader* s = Find(name);
    return s && s->supported;
  }
  // Number of passes of a supported shader, 0 otherwise.
  int PassCount(std::string_view name) const;

 private:
  std::vector<Shader> shaders_;
};

// Draws `source` into `destination` through `material`'s pass `pass` (-1: every pass in order); without
// a material, copies (scaling to the destination's size with bilinear filtering). A null source reads the
// material's main texture. Returns false, leaving the destination as it was, when the material's shader is
// not supported, the pass does not exist or there is nothing to read. Source and destination may be the
// same texture.
bool Blit(const ShaderLibrary& library, const Texture* source, Texture& destination, const Material* material,
          int pass = -1);

}  // namespace engine
