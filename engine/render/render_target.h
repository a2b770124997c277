// Render targets: textures the rasterizer and blits draw into, with a depth-buffer size and a format,
// and the temporary pool effects take their scratch targets from.
//
// Every format is stored as RGBA8; the floating-point formats are emulated at that precision, which is
// what the UI and its effects need.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/render/texture.h"

namespace engine {

enum class RenderTargetFormat { Rgba8, RgbaHalf, RgbaFloat, RgbPackedFloat };

class RenderTarget : public Texture {
 public:
  // Sizes as for textures (std::invalid_argument when out of range); depth bits 0, 16, 24 or 32.
  RenderTarget(int width, int height, int depthBits = 0, RenderTargetFormat format = RenderTargetFormat::Rgba8);
  static std::shared_ptr<RenderTarget> Create(int width, int height, int depthBits = 0,
                                              RenderTargetFormat format = RenderTargetFormat::Rgba8) {
    return std::make_shared<RenderTarget>(width, height, depthBits, format);
  }

  int DepthBits() const { return depthBits_; }
  RenderTargetFormat Format() const { return format_; }
  std::string DebugName() const override { return "render target '" + Name() + "'"; }

 private:
  int depthBits_;
  RenderTargetFormat format_;
};

// Temporary targets: Take hands out a cleared target of the asked description, reusing one given back
// earlier when one matches; GiveBack returns it for reuse. A target given back twice, or one the pool
// never handed out, is ignored. The pool keeps at most kKeptFree unused targets.
class RenderTargetPool {
 public:
  static constexpr std::size_t kKeptFree = 16;

  std::shared_ptr<RenderTarget> Take(int width, int height, int depthBits = 0,
                                     RenderTargetFormat format = RenderTargetFormat::Rgba8);
  // True when the target was one of the pool's and is now free.
  bool GiveBack(const std::shared_ptr<RenderTarget>& target);
  // Drops every free target.
  void Trim() { free_.clear(); }

  std::size_t TakenCount() const { return taken_.size(); }
  std::size_t FreeCount() const { return free_.size(); }

 private:
  std::vector<std::shared_ptr<RenderTarget>> taken_;
  std::vector<std::shared_ptr<RenderTarget>> free_;
};

}  // namespace engine
